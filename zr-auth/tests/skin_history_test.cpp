// The account manager's skin history: recording on profile updates, the operations by account
// id and the texture cache.
#include <gtest/gtest.h>

#include "png_writer.hpp"
#include "services.hpp"
#include "zr_auth/manager.hpp"
#include "zr_auth/store.hpp"
#include "zr_rt/time.hpp"
#include "zr_testkit/manual_clock.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

using namespace zr_auth;
using model::Account;
using model::AccountKind;
using model::Uuid;
using zr_auth_test::Services;

const Uuid account_id = Uuid::parse("11111111-1111-4111-8111-111111111111").value();
const Uuid player = Uuid::parse("069a79f444e94726a5befca90e38aaf5").value();
const std::string texture_a(64, 'a'), texture_b(64, 'b');

skins::MinecraftProfile profile_wearing(const std::string& texture, std::optional<std::string> alias = std::nullopt) {
    skins::MinecraftProfile profile;
    profile.id = player;
    profile.name = "Oyuncu";
    profile.skins.push_back({"s1", "https://textures.minecraft.net/texture/" + texture, std::move(alias), model::SkinVariant::Slim, true});
    return profile;
}

std::string png_header(std::uint32_t width, std::uint32_t height) {
    auto bytes = zr_auth_test::png_header(width, height);
    return {bytes.begin(), bytes.end()};
}

struct Fixture {
    zr_testkit::TempDir folder;
    zr_testkit::ManualClock clock;
    Services services;
    std::shared_ptr<store::AccountStore> store = store::AccountStore::open(folder.path() / "accounts.json").value();
    AuthManager manager{services.client(), store, std::make_shared<secrets::MemorySecretStore>(), clock};
    std::shared_ptr<history::SkinHistory> history = std::make_shared<history::SkinHistory>(folder.path() / "skins", clock);
    zr_testkit::TestRuntime rt;

    Fixture() {
        Account account;
        account.id = account_id;
        account.kind = AccountKind::Microsoft;
        account.username = "Eski";
        account.uuid = player;
        EXPECT_TRUE(store->upsert_account(account));
    }
};

TEST(AccountSkinHistory, ProfileUpdatesRecordTheWornSkinWithTheCallersSource) {
    Fixture f;
    ASSERT_TRUE(f.manager.update_profile(account_id, profile_wearing(texture_a)));  // no history yet: nothing
    f.manager.attach_skin_history(f.history);
    EXPECT_TRUE(f.manager.skin_history(account_id)->first.empty());

    ASSERT_TRUE(f.manager.update_profile(account_id, profile_wearing(texture_a)));
    f.clock.advance(std::chrono::minutes(1));
    ASSERT_TRUE(f.manager.update_profile(account_id, profile_wearing(texture_b), history::HistorySource::Launcher));
    auto [entries, worn] = f.manager.skin_history(account_id).value();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].texture_id, texture_b);
    EXPECT_EQ(entries[0].source, history::HistorySource::Launcher);
    EXPECT_EQ(entries[0].variant, model::SkinVariant::Slim);
    EXPECT_EQ(entries[1].source, history::HistorySource::Profile);
    EXPECT_EQ(worn, texture_b);

    // A default skin is worn: no worn id, nothing recorded.
    ASSERT_TRUE(f.manager.update_profile(account_id, profile_wearing(std::string(64, 'c'), "STEVE")));
    std::tie(entries, worn) = f.manager.skin_history(account_id).value();
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_FALSE(worn);

    auto offline = f.manager.skin_history(store::new_offline_account("Misafir").id);
    ASSERT_FALSE(offline);
    EXPECT_EQ(offline.error().kind, AuthErrorKind::AccountNotFound);
}

TEST(AccountSkinHistory, OperationsByAccountIdMapMissingEntriesAndStores) {
    Fixture f;
    auto expect_not_in_history = [](const std::expected<void, AuthError>& result) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, AuthErrorKind::NotInSkinHistory);
    };
    // Without a history store removal succeeds and the rest fail.
    EXPECT_TRUE(f.manager.remove_history_entry(account_id, texture_a));
    expect_not_in_history(f.manager.restore_history_entry(account_id, texture_a));
    expect_not_in_history(f.manager.set_history_favorite(account_id, texture_a, true));
    EXPECT_FALSE(f.manager.clean_skin_history());

    f.manager.attach_skin_history(f.history);
    ASSERT_TRUE(f.manager.update_profile(account_id, profile_wearing(texture_a)));
    expect_not_in_history(f.manager.set_history_favorite(account_id, texture_b, true));
    ASSERT_TRUE(f.manager.set_history_favorite(account_id, texture_a, true));
    ASSERT_TRUE(f.manager.remove_history_entry(account_id, texture_a));
    EXPECT_TRUE(f.manager.remove_history_entry(account_id, texture_a));  // already gone: still fine
    ASSERT_TRUE(f.manager.restore_history_entry(account_id, texture_a));
    EXPECT_TRUE(f.manager.skin_history(account_id)->first.at(0).favorite);
    expect_not_in_history(f.manager.restore_history_entry(account_id, texture_a));

    auto unknown = f.manager.set_history_favorite(Uuid{}, texture_a, true);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().kind, AuthErrorKind::AccountNotFound);
    EXPECT_EQ(f.manager.clean_skin_history(), history::CleanCounts{});
}

TEST(AccountSkinHistory, CachedTexturesAreCheckedAndWrittenToTheHistory) {
    zr_testkit::StandInServer host{{.scheme = zr_testkit::Scheme::Https}};
    host.route("GET", "/texture/" + texture_a, zr_testkit::Response::file(png_header(64, 64)));
    host.route("GET", "/texture/" + texture_b, zr_testkit::Response::file(png_header(64, 16)));
    Fixture f;
    f.services.config->endpoints.texture_host = host.origin();
    zr_net::client::ClientConfig settings;
    settings.user_agent = "ZorvantaLauncher/0.0.0-test";
    settings.extra_ca_file = host.ca_file();
    AuthManager manager{{zr_net::client::HttpClient::create(settings, {}).value(), f.services.config}, f.store,
                        std::make_shared<secrets::MemorySecretStore>(), f.clock};
    manager.attach_skin_history(f.history);
    auto cancel = std::make_shared<zr_rt::CancelSignal>();

    auto bytes = f.rt.run(manager.cache_texture(texture_a, cancel));
    ASSERT_TRUE(bytes) << to_string(bytes.error());
    EXPECT_EQ(history::read_cached_texture(f.history->folder(), texture_a), bytes.value());

    auto refused = f.rt.run(manager.cache_texture(texture_b, cancel));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, AuthErrorKind::UnexpectedResponse);
    EXPECT_EQ(refused.error().detail, "not a skin texture: BadDimensions { width: 64, height: 16 }");
    EXPECT_FALSE(std::filesystem::exists(history::texture_file_path(f.history->folder(), texture_b)));

    const auto requests = host.requests().size();
    auto invalid = f.rt.run(manager.cache_texture("../" + texture_a, cancel));
    ASSERT_FALSE(invalid);
    EXPECT_EQ(invalid.error().detail, "invalid texture id");
    EXPECT_EQ(host.requests().size(), requests);
}

}  // namespace

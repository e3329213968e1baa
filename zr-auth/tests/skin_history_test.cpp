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
    EXPECT_FALSE(f.manager.tidy_skin_history());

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
    EXPECT_EQ(f.manager.tidy_skin_history(), history::CleanCounts{});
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

// ---- Wearing a history entry and drawing the missing pictures --------------------------------

// The address the profile service gives a worn skin: always on the public texture host.
std::string worn_url(const std::string& texture) { return "https://textures.minecraft.net/texture/" + texture; }

// A drawable skin texture: grey with a red face.
std::string skin_texture() {
    std::vector<std::uint8_t> rgba(64 * 64 * 4, 0);
    for (std::size_t pixel = 0; pixel < 64 * 64; ++pixel) rgba[pixel * 4] = rgba[pixel * 4 + 1] = rgba[pixel * 4 + 2] = 0x80, rgba[pixel * 4 + 3] = 0xff;
    for (int y = 8; y < 16; ++y)
        for (int x = 8; x < 16; ++x) rgba[(y * 64 + x) * 4 + 1] = 0;
    const auto png = zr_auth_test::write_png({64, 64, 8, PNG_COLOR_TYPE_RGBA, rgba, {}, {}});
    return {png.begin(), png.end()};
}

// The texture host (TLS, as the real one) and the profile service, with a fresh session stored.
struct WearFixture : Fixture {
    zr_testkit::StandInServer host{{.scheme = zr_testkit::Scheme::Https}};
    std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
    std::unique_ptr<AuthManager> wearer;
    std::shared_ptr<zr_rt::CancelSignal> cancel = std::make_shared<zr_rt::CancelSignal>();

    WearFixture() {
        services.config->endpoints.texture_host = host.origin();
        services.config->mojang.textures = host.origin();
        zr_net::client::ClientConfig settings;
        settings.user_agent = "ZorvantaLauncher/0.0.0-test";
        settings.extra_ca_file = host.ca_file();
        wearer = std::make_unique<AuthManager>(http::SignInClient{zr_net::client::HttpClient::create(settings, {}).value(), services.config},
                                               store, secrets, clock);
        wearer->attach_skin_history(history);
        secrets::AccountSecrets session{"M.R3_stored", "mc-access", {}, "1"};
        session.expires_at = std::chrono::time_point_cast<std::chrono::nanoseconds>(clock.now()) + std::chrono::hours(20);
        EXPECT_TRUE(secrets->save(account_id, session));
    }
    skins::MinecraftProfile wearing(const std::string& texture, model::SkinVariant variant) {
        auto profile = profile_wearing(texture);
        profile.skins[0].variant = variant;
        return profile;
    }
    void answer_changes_with(const std::string& texture, std::string_view variant) {
        services.game.route("POST", "/minecraft/profile/skins", zr_testkit::Response::json(
            R"({"id":"069a79f444e94726a5befca90e38aaf5","name":"Oyuncu","skins":[{"id":"s","state":"ACTIVE","url":")" +
            worn_url(texture) + R"(","variant":")" + std::string(variant) + R"("}],"capes":[]})"));
    }
    std::expected<Account, AuthError> wear(const std::string& entry) {
        return rt.run(wearer->wear_history_entry(account_id, entry, cancel));
    }
    std::vector<history::HistoryEntry> entries() { return wearer->skin_history(account_id)->first; }
};

TEST(WearFromHistory, AnEntryWornAsItIsSendsNothingAndAMissingOneIsRefused) {
    WearFixture f;
    ASSERT_TRUE(f.wearer->update_profile(account_id, f.wearing(texture_a, model::SkinVariant::Slim)));
    auto same = f.wear(texture_a);
    ASSERT_TRUE(same) << to_string(same.error());
    EXPECT_EQ(same->skin->url, worn_url(texture_a));
    EXPECT_TRUE(f.services.game.requests().empty());
    EXPECT_TRUE(f.host.requests().empty());

    for (const auto& missing : {texture_b, std::string("../x")}) {
        SCOPED_TRACE(missing);
        auto refused = f.wear(missing);
        ASSERT_FALSE(refused);
        EXPECT_EQ(support_code(refused.error()), "SKIN-GECMIS");
    }
    auto offline = f.rt.run(f.wearer->wear_history_entry(store::new_offline_account("Misafir").id, texture_a, f.cancel));
    EXPECT_EQ(offline.error().kind, AuthErrorKind::AccountNotFound);
}

TEST(WearFromHistory, AnUploadUnderANewIdMovesTheEntryAndAnUndownloadableTextureGoesByUrl) {
    WearFixture f;
    // Worn before: texture b (classic, a favourite); worn now: texture a (slim).
    ASSERT_TRUE(f.wearer->update_profile(account_id, f.wearing(texture_b, model::SkinVariant::Classic)));
    ASSERT_TRUE(f.wearer->set_history_favorite(account_id, texture_b, true));
    const auto first_seen_b = f.entries().at(0).first_seen;
    f.clock.advance(std::chrono::hours(1));
    ASSERT_TRUE(f.wearer->update_profile(account_id, f.wearing(texture_a, model::SkinVariant::Slim)));

    // Texture b is not cached: downloaded, uploaded; the service keeps it under a new id.
    const std::string texture_c(64, 'c');
    f.host.route("GET", "/texture/" + texture_b, zr_testkit::Response::file(skin_texture()));
    f.answer_changes_with(texture_c, "CLASSIC");
    auto worn = f.wear(texture_b);
    ASSERT_TRUE(worn) << to_string(worn.error());
    EXPECT_EQ(worn->skin->url, worn_url(texture_c));
    const auto upload = f.services.game.requests().back();
    EXPECT_EQ(upload.header("Authorization"), "Bearer mc-access");
    EXPECT_NE(upload.body.find("name=\"variant\"\r\n\r\nclassic\r\n"), std::string::npos);
    EXPECT_NE(upload.body.find(skin_texture()), std::string::npos);
    EXPECT_TRUE(history::read_cached_texture(f.history->folder(), texture_b));
    auto entries = f.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].texture_id, texture_c);
    EXPECT_TRUE(entries[0].favorite);
    EXPECT_EQ(entries[0].first_seen, first_seen_b);
    EXPECT_EQ(entries[1].texture_id, texture_a);

    // Texture a is neither cached nor on the host: the skin is pointed at its address.
    f.answer_changes_with(texture_a, "SLIM");
    worn = f.wear(texture_a);
    ASSERT_TRUE(worn) << to_string(worn.error());
    EXPECT_EQ(f.services.game.requests().back().body,
              R"({"variant":"slim","url":")" + f.host.url("/texture/" + texture_a) + R"("})");
    EXPECT_EQ(f.entries().size(), 2u);

    // A refusal leaves the stored account and the history as they were.
    f.services.game.route("POST", "/minecraft/profile/skins", zr_testkit::Response::json(R"({"error":"nope"})", 400));
    auto refused = f.wear(texture_c);
    ASSERT_FALSE(refused);
    EXPECT_EQ(f.store->find_account(account_id)->skin->url, worn_url(texture_a));
    EXPECT_EQ(f.entries().size(), 2u);
}

TEST(WearFromHistory, TheSameTextureWithAnotherArmModelIsUploadedFromTheCache) {
    WearFixture f;
    ASSERT_TRUE(f.wearer->update_profile(account_id, f.wearing(texture_a, model::SkinVariant::Classic)));
    ASSERT_TRUE(history::write_cached_texture(f.history->folder(), texture_a, zr_auth_test::png_header(64, 64)));
    // The entry says slim; the account now wears it classic.
    ASSERT_TRUE(f.history->record_skin(player, {worn_url(texture_a), model::SkinVariant::Slim, std::nullopt},
                                       history::HistorySource::Profile,
                                       std::chrono::time_point_cast<std::chrono::nanoseconds>(f.clock.now())));
    f.answer_changes_with(texture_a, "SLIM");
    auto worn = f.wear(texture_a);
    ASSERT_TRUE(worn) << to_string(worn.error());
    EXPECT_EQ(worn->skin->variant, model::SkinVariant::Slim);
    EXPECT_NE(f.services.game.requests().back().body.find("name=\"variant\"\r\n\r\nslim\r\n"), std::string::npos);
    EXPECT_TRUE(f.host.requests().empty()) << "the cached texture is used";
}

TEST(PrepareHistoryPictures, DrawsWhatIsMissingSkipsWhatCannotBeHadAndStopsAtItsLimit) {
    WearFixture f;
    const std::string texture_c(64, 'c'), texture_d(64, 'd');
    for (const auto* texture : {&texture_a, &texture_b, &texture_c}) {
        ASSERT_TRUE(f.wearer->update_profile(account_id, f.wearing(*texture, model::SkinVariant::Slim)));
        f.clock.advance(std::chrono::minutes(1));
    }
    f.host.route("GET", "/texture/" + texture_a, zr_testkit::Response::file(skin_texture()));
    f.host.route("GET", "/texture/" + texture_c, zr_testkit::Response::file(skin_texture()));
    // Texture b is not on the host: skipped, the other two are drawn.
    auto drawn = f.rt.run(f.wearer->prepare_history_pictures(account_id, std::chrono::seconds(60)));
    ASSERT_TRUE(drawn) << to_string(drawn.error());
    EXPECT_EQ(*drawn, std::optional<std::uint32_t>(2));
    EXPECT_TRUE(history::read_cached_thumb(f.history->folder(), texture_a, model::SkinVariant::Slim));
    EXPECT_TRUE(history::read_cached_thumb(f.history->folder(), texture_c, model::SkinVariant::Slim));

    // Drawn pictures are skipped before any texture is read; only b is asked for again.
    f.host.clear_requests();
    EXPECT_EQ(f.rt.run(f.wearer->prepare_history_pictures(account_id, std::chrono::seconds(60))).value(),
              std::optional<std::uint32_t>(0));
    ASSERT_EQ(f.host.requests().size(), 1u);
    EXPECT_EQ(f.host.requests()[0].path(), "/texture/" + texture_b);

    // A slow host: the run gives up at its limit; what was drawn before stays.
    f.clock.advance(std::chrono::minutes(1));
    ASSERT_TRUE(f.wearer->update_profile(account_id, f.wearing(texture_d, model::SkinVariant::Classic)));
    f.host.route("GET", "/texture/" + texture_d, zr_testkit::Response::file(skin_texture()).with_delay(std::chrono::seconds(3)));
    const auto started = std::chrono::steady_clock::now();
    auto late = f.rt.run(f.wearer->prepare_history_pictures(account_id, std::chrono::milliseconds(300)));
    ASSERT_TRUE(late);
    EXPECT_EQ(*late, std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_FALSE(history::read_cached_thumb(f.history->folder(), texture_d, model::SkinVariant::Classic));
    EXPECT_TRUE(history::read_cached_thumb(f.history->folder(), texture_a, model::SkinVariant::Slim));

    auto offline = f.rt.run(f.wearer->prepare_history_pictures(store::new_offline_account("Misafir").id, std::chrono::seconds(60)));
    EXPECT_EQ(offline.error().kind, AuthErrorKind::AccountNotFound);
}

}  // namespace

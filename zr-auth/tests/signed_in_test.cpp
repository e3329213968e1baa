#include <gtest/gtest.h>

#include <filesystem>

#include "services.hpp"
#include "zr_auth/manager.hpp"
#include "zr_auth/store.hpp"
#include "zr_auth/texture_url.hpp"
#include "zr_testkit/manual_clock.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_rt/time.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

using namespace zr_auth;
using model::Uuid;

// Memory secrets that remember which accounts had theirs deleted.
struct RecordingSecrets final : secrets::SecretStore {
    secrets::MemorySecretStore inner;
    std::vector<Uuid> saved, removed;
    std::expected<std::optional<secrets::AccountSecrets>, AuthError> load(const Uuid& account) override { return inner.load(account); }
    std::expected<void, AuthError> save(const Uuid& account, const secrets::AccountSecrets& value) override {
        saved.push_back(account);
        return inner.save(account, value);
    }
    std::expected<void, AuthError> remove(const Uuid& account) override {
        removed.push_back(account);
        return inner.remove(account);
    }
};

struct Fixture {
    zr_testkit::TempDir folder;
    zr_testkit::ManualClock clock;
    zr_auth_test::Services services;
    std::shared_ptr<RecordingSecrets> secrets = std::make_shared<RecordingSecrets>();
    std::shared_ptr<store::AccountStore> store = store::AccountStore::open(folder.path() / "accounts.json").value();
    AuthManager manager{services.client(), store, secrets, clock};
    zr_testkit::TestRuntime rt;
};

skins::MinecraftProfile profile(std::string_view id, std::string name) {
    skins::MinecraftProfile made;
    made.id = Uuid::parse(id).value();
    made.name = std::move(name);
    made.skins.push_back({"s1", "https://textures.example/texture/ab12", std::nullopt, model::SkinVariant::Slim, true});
    return made;
}

secrets::AccountSecrets session(std::string token) {
    secrets::AccountSecrets made;
    made.refresh_token = "refresh-" + token;
    made.access_token = std::move(token);
    return made;
}

TEST(SaveSignedIn, AddsRenewsInPlaceAndActivatesOnlyWhenAsked) {
    Fixture f;
    auto offline = f.rt.run(f.manager.add_offline_account("Kedi"));
    ASSERT_TRUE(offline);
    // A re-login (no activation) keeps the offline account active.
    auto first = f.rt.run(f.manager.save_signed_in(profile("069a79f444e94726a5befca90e38aaf5", "Oyuncu"), session("a1"), false));
    ASSERT_TRUE(first) << to_string(first.error());
    EXPECT_TRUE(first->second);
    EXPECT_EQ(first->first.skin->variant, model::SkinVariant::Slim);
    EXPECT_EQ(f.store->active_account_id(), offline->id);
    ASSERT_TRUE(f.store->set_pinned(first->first.id, true));
    ASSERT_TRUE(f.manager.store().set_needs_relogin(first->first.id, true));

    // The same profile again, renamed: same id and place, pin kept, flag cleared, now active.
    auto again = f.rt.run(f.manager.save_signed_in(profile("069a79f4-44e9-4726-a5be-fca90e38aaf5", "Yeni"), session("a2"), true));
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->second);
    EXPECT_EQ(again->first.id, first->first.id);
    EXPECT_EQ(again->first.username, "Yeni");
    EXPECT_TRUE(again->first.pinned);
    EXPECT_FALSE(again->first.needs_relogin);
    EXPECT_EQ(f.store->active_account_id(), first->first.id);
    EXPECT_EQ(f.store->list_accounts().size(), 2u);
    EXPECT_EQ(f.secrets->load(first->first.id).value()->access_token, "a2");
}

TEST(SaveSignedIn, FirstAccountBecomesActiveAndAFailedWriteTakesNewSecretsBack) {
    Fixture f;
    auto only = f.rt.run(f.manager.save_signed_in(profile("11111111222233334444555555555555", "Bir"), session("b1"), false));
    ASSERT_TRUE(only);
    EXPECT_EQ(f.store->active_account_id(), only->first.id);  // nobody was active

    std::filesystem::create_directory(f.folder.path() / "accounts.json.tmp");  // every write fails
    auto failed = f.rt.run(f.manager.save_signed_in(profile("21111111222233334444555555555555", "Iki"), session("c1"), true));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, AuthErrorKind::Storage);
    EXPECT_EQ(f.store->list_accounts().size(), 1u);
    // The created account's secrets were stored first and deleted again.
    ASSERT_EQ(f.secrets->removed.size(), 1u);
    EXPECT_EQ(f.secrets->removed[0], f.secrets->saved.back());
    EXPECT_FALSE(f.secrets->load(f.secrets->removed[0]).value());
    auto renewed = f.rt.run(f.manager.save_signed_in(profile("11111111222233334444555555555555", "Bir"), session("b2"), true));
    ASSERT_FALSE(renewed);
    EXPECT_EQ(f.secrets->removed.size(), 1u);
    EXPECT_EQ(f.secrets->load(only->first.id).value()->access_token, "b2");  // a renewed account keeps its new session
}

TEST(ProfileReread, ReadsWithTheStoredTokenAtMostOncePerWindow) {
    using namespace std::chrono_literals;
    Fixture f;
    auto saved = f.rt.run(f.manager.save_signed_in(profile("069a79f444e94726a5befca90e38aaf5", "Eski"), session("stored"), true));
    ASSERT_TRUE(saved);
    const auto id = saved->first.id;
    auto stored = session("stored");
    stored.expires_at = std::chrono::time_point_cast<std::chrono::nanoseconds>(f.clock.now()) + 3600s;
    ASSERT_TRUE(f.secrets->save(id, stored));
    auto reread = [&] { f.rt.run(f.manager.reread_profile(id, std::make_shared<zr_rt::CancelSignal>())); };
    const auto profile_reads = [&] { return f.services.game.requests().size(); };

    reread();  // the sign-in has just read the profile
    EXPECT_EQ(profile_reads(), 0u);
    f.clock.advance(AuthManager::profile_read_window);
    reread();
    ASSERT_EQ(profile_reads(), 1u);
    EXPECT_EQ(f.services.game.requests()[0].header("Authorization"), "Bearer stored");
    EXPECT_EQ(f.store->find_account(id)->username, "Oyuncu");  // the stand-in's name
    reread();
    EXPECT_EQ(profile_reads(), 1u);

    // A token about to run out is left to the next renewal.
    f.clock.advance(AuthManager::profile_read_window + 3000s);
    reread();
    EXPECT_EQ(profile_reads(), 1u);
}

TEST(TextureUrls, OnlyTheTextureHostAndItsIdShape) {
    struct Case {
        std::string_view url;
        bool texture;
        std::optional<std::string> id;
    };
    const std::string id128(128, 'a');
    const Case cases[] = {
        {"https://textures.example/texture/AB12cd", true, "ab12cd"},
        {"http://textures.example:80/texture/ab", true, "ab"},
        {"https://textures.example:8443/texture/ab", false, "ab"},
        {"https://user@textures.example/texture/ab", false, "ab"},
        {"https://evil.example/texture/ab", false, "ab"},
        {"ftp://textures.example/texture/ab", false, "ab"},
        {"https://textures.example/texture/ab/", true, std::nullopt},
        {"https://textures.example/texture/xyz", true, std::nullopt},
        {"https://textures.example/skins/ab", true, std::nullopt},
        {"not a url", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(skins::is_texture_url(c.url, "https://textures.example"), c.texture);
        EXPECT_EQ(skins::texture_id_from_url(c.url), c.id);
    }
    EXPECT_EQ(skins::texture_id_from_url("https://t.example/texture/" + id128), id128);
    EXPECT_EQ(skins::texture_id_from_url("https://t.example/texture/" + id128 + "a"), std::nullopt);
}

}  // namespace

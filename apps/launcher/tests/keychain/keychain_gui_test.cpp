// The state's secrets in a real Secret Service (gnome-keyring on the private bus): chosen at
// start-up beside the window, kept across a restart of the state, removed on request and by a
// reset.
#include <gtest/gtest.h>

#include <unistd.h>

#include "startup/keyring.hpp"
#include "startup/reset.hpp"
#include "state/app_state.hpp"
#include "zr_data/reset.hpp"
#include "zr_keyring/keyring.hpp"
#include "zr_testkit/display.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/keyring.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

using namespace zorvanta_launcher_lib;

// One keyring daemon for the whole binary: the keyring library keeps its connection to the
// first daemon it met.
const std::expected<std::unique_ptr<zr_testkit::TestKeyring>, std::string>& test_keyring() {
    static auto keyring = zr_testkit::TestKeyring::start();
    return keyring;
}

std::shared_ptr<state::AppState> start_state(const std::filesystem::path& data) {
    auto built = state::AppState::create(data, {"1", {}, {}, state::SecretChoice::Later});
    EXPECT_TRUE(built) << (built ? "" : built.error());
    startup::keyring::choose_secret_store(*built, "gg.zorvanta.test");
    return *built;
}

TEST(StateKeychain, SecretsSurviveARestartOfTheStateAndAreRemoved) {
    ZR_REQUIRE_PRIVATE_SESSION_BUS();
    const auto& keyring = test_keyring();
    ASSERT_TRUE(keyring) << keyring.error();
    zr_testkit::TempDir data;
    const auto id = zr_auth::model::Uuid::parse("0b7c52b4-54a7-4a3e-9a51-2d3f6c1b9e12").value();
    {
        auto first = start_state(data.path());
        ASSERT_TRUE(first->secrets().save(id, {"M.R3_refresh", "eyJaccess", 1'765'000'000'000, "2535429"}));
        EXPECT_FALSE(first->secrets_session_only());
    }
    auto again = start_state(data.path());
    auto loaded = again->secrets().load(id);
    ASSERT_TRUE(loaded && *loaded) << (loaded ? "none" : loaded.error());
    EXPECT_EQ((*loaded)->refresh_token, "M.R3_refresh");
    EXPECT_EQ((*loaded)->expires_at_ms, 1'765'000'000'000);
    ASSERT_TRUE(again->secrets().remove(id));
    EXPECT_EQ(start_state(data.path())->secrets().load(id).value(), std::nullopt);
}

TEST(StateKeychain, AResetRemovesTheSavedSessionsAndWhatAResetWithoutAKeyringLeft) {
    ZR_REQUIRE_PRIVATE_SESSION_BUS();
    const auto& keyring = test_keyring();
    ASSERT_TRUE(keyring) << keyring.error();
    zr_testkit::TempDir data;
    const auto listed = zr_auth::model::Uuid::parse("5d0c1e2a-7b3f-4c61-8e9d-0a1b2c3d4e5f").value();
    const auto noted = zr_auth::model::Uuid::parse("9e8d7c6b-5a49-4837-a625-14f3e2d1c0b9").value();
    const auto kept = zr_auth::model::Uuid::parse("0b7c52b4-54a7-4a3e-9a51-2d3f6c1b9e13").value();
    {
        auto state = start_state(data.path());
        for (const auto& id : {listed, noted, kept}) ASSERT_TRUE(state->secrets().save(id, {"M.R3_refresh", "eyJaccess", 1, "2535429"}));
    }
    // The saved accounts list one of them; an earlier reset on a machine without a keyring
    // named another in its note; the third belongs to neither.
    zr_testkit::write_file(data.path() / "accounts.json", R"({"activeAccountId":null,"accounts":[{"id":")" + listed.to_string() +
                                                              R"(","kind":"offline","username":"ece","uuid":"22222222-2222-2222-2222-222222222222","addedAt":"2025-01-01T00:00:00Z"}]})");
    // Local DIZ login commands (one kept as a head with a part beside it) and cloud DIZ copies,
    // listed by their files or named by the note, and the friends session; the unlisted ones stay.
    auto entries = zr_keyring::desktop_backend("gg.zorvanta.test");
    auto bytes = [](std::string_view text) { return zr_keyring::Bytes(text.begin(), text.end()); };
    const std::vector<std::pair<std::string, std::string>> diz_entries = {
        {"diz-login-commands/d1", "#zr-parts/1 1 2\n[\"/login "},
        {"diz-login-commands/d1#1.1", "gizli\"]"},
        {"diz-login-commands/d9", "[\"/login noted\"]"},
        {"diz-login-commands/kept", "[\"/login kept\"]"},
        {"cloud-diz-rows/c1", R"({"v":1,"owner":"p1","rows":{}})"},
        {"cloud-diz-rows/c9", R"({"v":1,"owner":"p1","rows":{}})"},
        {"cloud-diz-rows/kept", R"({"v":1,"owner":"p1","rows":{}})"},
        {"social:session", "zrs_0123456789abcdefghijklmnopqrstuvwxyzABCDEFG"},
    };
    for (const auto& [name, value] : diz_entries) ASSERT_TRUE(entries->set(name, bytes(value))) << name;
    zr_testkit::write_file(data.path() / "diz" / "accounts.json", R"([{"Id":"d1","Nickname":"Kaan_07"}])");
    zr_testkit::write_file(data.path() / "cloud-diz" / "copies.json", R"({"owner":"p1","accounts":["c1"]})");
    zr_testkit::write_file(data.path() / std::string(reset::pending_secrets_note), reset::write_note({{noted}, true, {"d9"}, {"c9"}}));
    ASSERT_TRUE(zr_data::reset::write_request(data.path(), {42, std::nullopt}));

    reset::DesktopKeychain keychain("gg.zorvanta.test");
    auto result = reset::carry_out(data.path(), keychain, static_cast<std::uint32_t>(::getpid()));
    ASSERT_TRUE(result.outcome && result.deferred);
    EXPECT_EQ(result.outcome->secrets, 2u);
    EXPECT_EQ(result.outcome->secrets_kept, 0u);
    EXPECT_FALSE(result.outcome->secrets_deferred);
    EXPECT_TRUE(result.deferred->finished);
    EXPECT_EQ(result.deferred->secrets, 2u);
    for (const auto& [name, value] : diz_entries) {
        auto left = entries->get(name);
        ASSERT_TRUE(left) << name;
        EXPECT_EQ(left->has_value(), name.ends_with("/kept")) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(data.path() / std::string(reset::pending_secrets_note)));
    EXPECT_FALSE(std::filesystem::exists(data.path() / "accounts.json"));

    auto after = start_state(data.path());
    EXPECT_EQ(after->secrets().load(listed).value(), std::nullopt);
    EXPECT_EQ(after->secrets().load(noted).value(), std::nullopt);
    EXPECT_NE(after->secrets().load(kept).value(), std::nullopt);
}

}  // namespace

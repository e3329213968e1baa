// The state's secrets in a real Secret Service (gnome-keyring on the private bus): chosen at
// start-up beside the window, kept across a restart of the state, removed on request.
#include <gtest/gtest.h>

#include "startup/keyring.hpp"
#include "state/app_state.hpp"
#include "zr_testkit/display.hpp"
#include "zr_testkit/keyring.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

using namespace zorvanta_launcher_lib;

std::shared_ptr<state::AppState> start_state(const std::filesystem::path& data) {
    auto built = state::AppState::create(data, {"1", {}, {}, state::SecretChoice::Later});
    EXPECT_TRUE(built) << (built ? "" : built.error());
    startup::keyring::choose_secret_store(*built, "gg.zorvanta.test");
    return *built;
}

TEST(StateKeychain, SecretsSurviveARestartOfTheStateAndAreRemoved) {
    ZR_REQUIRE_PRIVATE_SESSION_BUS();
    auto keyring = zr_testkit::TestKeyring::start();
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

}  // namespace

#include "state/app_state.hpp"
#include "zr_auth/history.hpp"
#include "zr_auth/manager.hpp"

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <thread>

#include "startup/keyring.hpp"
#include "support.hpp"
#include "zr_net/client.hpp"
#include "zr_auth/manager.hpp"
#include "zr_keyring/keyring.hpp"
#include "zr_testkit/runtime.hpp"

namespace {

using namespace zorvanta_launcher_lib;
using namespace zorvanta_launcher_lib::testing;
using state::AppState;

TEST(AppState, NewDataFolderIsPrivateAndGetsTheLayout) {
    TempDir dir;
    auto capture = LogCapture::install();
    auto data = dir.path() / "a" / "data";
    auto built = AppState::create(data, {"2.2.9", {}});
    ASSERT_TRUE(built) << built.error();
    auto& app = **built;
    struct stat status {};
    ASSERT_EQ(::stat(data.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    for (auto folder : {"meta", "libraries", "assets/objects", "versions", "instances", "cache/content", "diz", "logs"})
        EXPECT_TRUE(fs::is_directory(data / folder)) << folder;
    EXPECT_TRUE(app.secrets_session_only());
    EXPECT_TRUE(capture->contains("WARN zorvanta_launcher_lib::state: OS keychain unavailable; account secrets are kept for this session only"));
    EXPECT_EQ(app.user_agent(), "ZorvantaLauncher/2.2.9 (+https://zorvanta.gg)");
    ASSERT_TRUE(app.http());
    const auto& http = app.http()->config();
    EXPECT_EQ(http.user_agent, app.user_agent());
    EXPECT_EQ(http.connect_timeout, std::chrono::seconds(10));
    EXPECT_EQ(http.read_timeout, std::chrono::seconds(30));
    EXPECT_EQ(http.pool_idle_timeout, std::chrono::seconds(60));
    EXPECT_EQ(app.http()->retries, 3u);
    EXPECT_TRUE(app.saved_accounts().accounts.empty());
    EXPECT_FALSE(app.library_jobs->busy());
    ASSERT_TRUE(app.auth()->history_store());
    EXPECT_EQ(app.auth()->history_store()->folder(), data / "skins");
    zr_log::set_sink(nullptr);
}

TEST(AppState, NewDataFolderIsPrivateHoweverItIsWritten) {
    for (const char* written : {"a/data", "a/data/", "a/data//", "a/./data/"}) {
        SCOPED_TRACE(written);
        TempDir dir;
        auto data = dir.path() / "a" / "data";
        ASSERT_TRUE(AppState::create(dir.path().string() + "/" + written, {"1", {}}));
        EXPECT_EQ(fs::status(data).permissions() & fs::perms::all, fs::perms::owner_all);
    }
}

TEST(AppState, ExistingFolderKeepsItsMode) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    ASSERT_TRUE(AppState::create(dir.path(), {"1", {}}));
    EXPECT_EQ(fs::status(dir.path()).permissions() & fs::perms::all, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

TEST(AppState, FolderThatCannotBeMadeFails) {
    TempDir dir;
    write_file(dir.path() / "file", "x");
    EXPECT_FALSE(AppState::create(dir.path() / "file" / "data", {"1", {}}));
}

TEST(AppState, AccountsFileMissingDamagedOrUnreadable) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool starts;
        std::size_t accounts;
        bool set_aside;
    };
    static const char* one = R"({"activeAccountId":null,"accounts":[
      {"id":"11111111-1111-1111-1111-111111111111","kind":"offline","username":"a","uuid":"22222222-2222-2222-2222-222222222222","addedAt":"2025-01-01T00:00:00Z"}]})";
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, true, 0, false},
        {"valid", [](const fs::path& f) { write_file(f, one); }, true, 1, false},
        {"damaged", [](const fs::path& f) { write_file(f, R"({"accounts":[{"kind":"guest"}]})"); }, true, 0, true},
        {"repeated key", [](const fs::path& f) { write_file(f, R"({"accounts":[],"accounts":[]})"); }, true, 0, true},
        {"unreadable: a folder in its place", [](const fs::path& f) { fs::create_directories(f / "inside"); }, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto file = dir.path() / "accounts.json";
        c.make(file);
        auto built = AppState::create(dir.path(), {"1", {}});
        ASSERT_EQ(built.has_value(), c.starts) << (built ? "" : built.error());
        bool aside = false;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            aside = aside || entry.path().filename().string().starts_with("accounts.json.corrupt-");
        EXPECT_EQ(aside, c.set_aside);
        if (built) {
            EXPECT_EQ((*built)->saved_accounts().accounts.size(), c.accounts);
        } else {
            // The file is left exactly as it was, and the error says what could not be read.
            EXPECT_TRUE(fs::is_directory(file / "inside"));
            EXPECT_NE(built.error().find("accounts.json"), std::string::npos) << built.error();
        }
    }
}

TEST(AppState, BothJobTablesTellWhenTheirJobsChange) {
    TempDir dir;
    int changes = 0;
    auto built = AppState::create(dir.path(), {"1", {}, [&changes] { ++changes; }});
    ASSERT_TRUE(built);
    for (const auto& table : {(*built)->library_jobs, (*built)->content_jobs}) {
        int before = changes;
        { auto job = table->begin("job"); }
        EXPECT_EQ(changes, before + 2);  // its start and its end
    }
}

TEST(SwitchFiles, DefaultsAndValues) {
    TempDir dir;
    struct Case { const char* text; bool enabled, flag; };
    const Case cases[] = {
        {"{\"flag\": true}", true, true}, {"{\"enabled\": false}", false, false}, {"[false, true]", false, true},
        {"", true, false}, {"{\"enabled\": ", true, false}, {"{\"enabled\": 1}", true, false}, {"{\"other\": 3}", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write_file(dir.path() / "fast-packs.json", c.text);
        auto [enabled, flag] = state::read_switch_file(dir.path() / "fast-packs.json");
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(flag, c.flag);
    }
    EXPECT_EQ(state::read_switch_file(dir.path() / "missing.json"), std::make_pair(true, false));

    write_file(dir.path() / "ias-sync.json", "{\"enabled\": false}");
    ASSERT_TRUE(AppState::create(dir.path(), {"1", {}}));
    EXPECT_FALSE(state::switches().ias_sync_enabled);
    EXPECT_FALSE(state::switches().ias_sync_flag);
}

TEST(SessionStore, KeepsSecretsInMemory) {
    state::SessionStore store;
    auto id = *zr_auth::model::Uuid::parse("11111111-1111-1111-1111-111111111111");
    EXPECT_EQ(store.load(id).value(), std::nullopt);
    ASSERT_TRUE(store.save(id, {"r", "a", 5, "x"}));
    EXPECT_EQ(store.load(id).value()->refresh_token, "r");
    ASSERT_TRUE(store.remove(id));
    EXPECT_EQ(store.load(id).value(), std::nullopt);
}

// Without a session bus the probe finds no keyring: one warning and secrets for this run only.
TEST(KeyringProbe, WithoutABusTheStateKeepsSecretsForTheSessionWithOneWarning) {
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zr-app-state-test-bus");
    ScopedEnv display("DISPLAY", std::nullopt);
    TempDir dir;
    auto capture = LogCapture::install();
    auto built = AppState::create(dir.path(), {"1", [] { return state::desktop_keychain_store("gg.zorvanta.test"); }});
    ASSERT_TRUE(built) << built.error();
    EXPECT_TRUE((*built)->secrets_session_only());
    int warnings = 0;
    for (const auto& line : capture->lines())
        if (line.starts_with("WARN")) ++warnings;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(capture->contains("OS keychain unavailable; account secrets are kept for this session only"));
    zr_log::set_sink(nullptr);
}

// The keychain store keeps the state's secrets in keyring entries that a new store reads back.
TEST(KeyringProbe, KeychainStoreRoundTripsThroughTheEntries) {
    auto entries = zr_keyring::session_backend();
    auto id = *zr_auth::model::Uuid::parse("11111111-1111-1111-1111-111111111111");
    ASSERT_TRUE(state::keychain_store(entries)->save(id, {"r", "a", 1'765'000'000'123, "x"}));
    auto fresh = state::keychain_store(entries);
    auto loaded = fresh->load(id);
    ASSERT_TRUE(loaded && *loaded) << (loaded ? "none" : loaded.error());
    EXPECT_EQ((*loaded)->refresh_token, "r");
    EXPECT_EQ((*loaded)->access_token, "a");
    EXPECT_EQ((*loaded)->expires_at_ms, 1'765'000'000'123);
    EXPECT_EQ((*loaded)->xbox_user_id, "x");
    EXPECT_TRUE(entries->get("account:11111111-1111-1111-1111-111111111111").value());
    ASSERT_TRUE(fresh->remove(id));
    EXPECT_EQ(state::keychain_store(entries)->load(id).value(), std::nullopt);
}

}  // namespace

namespace {

// Start-up chooses the store after the state exists: the window never waits for the keyring,
// and a secret call made before the choice waits for it instead of landing in the wrong store.
TEST(KeyringProbe, AStoreChosenLaterHoldsCallsUntilTheChoiceAndWarnsOnceWithoutAKeyring) {
    TempDir dir;
    auto capture = LogCapture::install();
    auto built = AppState::create(dir.path(), {"1", {}, {}, state::SecretChoice::Later});
    ASSERT_TRUE(built) << built.error();
    auto state = *built;
    EXPECT_TRUE(state->secrets_session_only());

    auto entries = zr_keyring::session_backend();
    auto id = *zr_auth::model::Uuid::parse("11111111-1111-1111-1111-111111111111");
    std::atomic<bool> saved{false};
    std::thread early([&] {
        ASSERT_TRUE(state->secrets().save(id, {"r", "a", 5, "x"}));
        saved = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(saved);  // still waiting for the choice
    state->choose_secret_store(state::keychain_store(entries));
    early.join();
    EXPECT_FALSE(state->secrets_session_only());
    EXPECT_TRUE(entries->get("account:11111111-1111-1111-1111-111111111111").value());

    state->choose_secret_store(nullptr);  // a second choice is ignored
    EXPECT_FALSE(state->secrets_session_only());
    EXPECT_EQ(state->secrets().load(id).value()->refresh_token, "r");
    EXPECT_FALSE(capture->contains("OS keychain unavailable"));
    zr_log::set_sink(nullptr);
}

TEST(KeyringProbe, StartUpWithoutABusFallsBackToSessionSecretsWithOneWarning) {
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zr-app-state-test-bus");
    ScopedEnv display("DISPLAY", std::nullopt);
    TempDir dir;
    auto capture = LogCapture::install();
    auto built = AppState::create(dir.path(), {"1", {}, {}, state::SecretChoice::Later});
    ASSERT_TRUE(built) << built.error();
    auto state = *built;
    startup::keyring::choose_secret_store(state, "gg.zorvanta.test");
    auto id = *zr_auth::model::Uuid::parse("11111111-1111-1111-1111-111111111111");
    ASSERT_TRUE(state->secrets().save(id, {"r", "a", 5, "x"}));  // waits for the choice
    EXPECT_TRUE(state->secrets_session_only());
    EXPECT_EQ(state->secrets().load(id).value()->access_token, "a");
    int warnings = 0;
    for (const auto& line : capture->lines())
        if (line.starts_with("WARN") && line.find("OS keychain unavailable") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
    zr_log::set_sink(nullptr);
}

}  // namespace

namespace {

// The state's account manager writes accounts.json and reads the sessions the state keeps.
TEST(AppState, TheAccountManagerSharesTheAccountsFileAndTheSecrets) {
    TempDir dir;
    auto state = AppState::create(dir.path(), {"1", {}}).value();
    zr_testkit::TestRuntime rt;
    auto added = rt.run(state->auth()->add_offline_account("Oyuncu"));
    ASSERT_TRUE(added) << zr_auth::to_string(added.error());
    EXPECT_EQ(state->saved_accounts().accounts.size(), 1u);
    EXPECT_EQ(zr_auth::store::load_accounts_file(dir.path() / "accounts.json")->active_account_id, added->id);

    zr_auth::model::Account account;
    account.id = *zr_auth::model::Uuid::parse("22222222-2222-4222-8222-222222222222");
    account.kind = zr_auth::model::AccountKind::Microsoft;
    account.username = "Steve";
    ASSERT_TRUE(state->auth()->store().upsert_account(account));
    ASSERT_TRUE(state->secrets().save(account.id, {"r", "mc-access", 1'765'000'000'000, "2535429"}));
    auto session = rt.run(state->auth()->launch_session(account.id));
    ASSERT_TRUE(session) << zr_auth::to_string(session.error());
    EXPECT_EQ(session->access_token, "mc-access");
    EXPECT_EQ(session->xuid, "2535429");
}

}  // namespace

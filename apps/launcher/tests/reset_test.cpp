#include "startup/reset.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "support.hpp"
#include "zr_auth/store.hpp"
#include "zr_data/reset.hpp"
#include "zr_desktop/process.hpp"

namespace {

using namespace zorvanta_launcher_lib;
using namespace zorvanta_launcher_lib::testing;
namespace reset = zorvanta_launcher_lib::reset;

const char* two_accounts = R"({"activeAccountId":null,"accounts":[
  {"id":"11111111-1111-1111-1111-111111111111","kind":"microsoft","username":"a","uuid":"22222222-2222-2222-2222-222222222222","addedAt":"2025-01-01T00:00:00Z"},
  {"id":"33333333-3333-3333-3333-333333333333","kind":"offline","username":"b","uuid":"44444444-4444-4444-4444-444444444444","addedAt":"2025-01-01T00:00:00Z"}]})";

class FakeKeychain final : public reset::SecretCleanup {
public:
    bool usable = true;
    std::vector<std::string> removed;
    std::string fail_for = "(none)";
    bool social = false;
    bool available() override { return usable; }
    bool delete_account_session(const zr_auth::model::Account& account) override {
        if (account.username == fail_for) return false;
        // A session named by a note of ids comes without the account's other data.
        removed.push_back(account.username.empty() ? account.id.to_string() : account.username);
        return true;
    }
    // DIZ logins and cloud copies, as "diz:<id>", "cloud:<id>" and "cloud list" for a list file.
    std::vector<std::string> entries;
    std::string fail_diz = "(none)";
    bool forget_diz_login(std::string_view id) override {
        if (id == fail_diz) return false;
        entries.push_back("diz:" + std::string(id));
        return true;
    }
    void forget_cloud_copies(const fs::path& file) override {
        if (fs::exists(file)) entries.push_back("cloud list");
    }
    bool forget_cloud_copy(std::string_view id) override {
        entries.push_back("cloud:" + std::string(id));
        return true;
    }
    void forget_social_session() override { social = true; }
};

void fill(const fs::path& data) {
    write_file(data / "accounts.json", two_accounts);
    write_file(data / "diz" / "accounts.json", "\xEF\xBB\xBF[{\"Id\":\"d1\"}, 7, {\"id\":\"d2\",\"LoginCommands\":{\"Commands\":[\"/login x\"]}}]");
    write_file(data / "cloud-diz" / "copies.json", R"({"owner":"p1","accounts":["c1","c2"]})");
    write_file(data / "logs" / "launcher.2025-01-01.log", "x");
    write_file(data / "instances" / "main" / "minecraft" / "saves" / "w" / "level.dat", "world");
}

std::uint32_t own_pid() { return static_cast<std::uint32_t>(::getpid()); }

TEST(PendingReset, NoRequestNothingHappens) {
    TempDir dir;
    fill(dir.path());
    FakeKeychain keychain;
    auto result = reset::carry_out(dir.path(), keychain, own_pid());
    EXPECT_FALSE(result.outcome);
    EXPECT_FALSE(result.repeat);
    EXPECT_TRUE(fs::exists(dir.path() / "accounts.json"));
    EXPECT_TRUE(keychain.removed.empty());
}

TEST(PendingReset, RemovesSecretsThenFilesAndKeepsTheGame) {
    TempDir dir;
    fill(dir.path());
    ASSERT_TRUE(zr_data::reset::write_request(dir.path(), {1234, zr_data::reset::AskedBy{own_pid(), 1}}));
    FakeKeychain keychain;
    keychain.fail_for = "b";
    keychain.fail_diz = "d1";
    auto result = reset::carry_out(dir.path(), keychain, own_pid());
    ASSERT_TRUE(result.outcome);
    EXPECT_EQ(result.outcome->at_ms, 1234);
    EXPECT_EQ(result.outcome->secrets, 2u);  // account a and DIZ account d2
    EXPECT_EQ(result.outcome->secrets_kept, 2u);  // account b and DIZ account d1
    EXPECT_EQ(keychain.entries, (std::vector<std::string>{"diz:d2", "cloud list"}));
    EXPECT_EQ(result.outcome->files, 4u);
    EXPECT_FALSE(result.outcome->secrets_deferred);
    EXPECT_TRUE(keychain.social);
    EXPECT_FALSE(fs::exists(dir.path() / "accounts.json"));
    EXPECT_FALSE(fs::exists(dir.path() / "logs"));
    EXPECT_FALSE(fs::exists(dir.path() / "reset-request.json"));
    EXPECT_FALSE(fs::exists(dir.path() / "reset-request.json.done"));
    EXPECT_EQ(read_file(dir.path() / "instances" / "main" / "minecraft" / "saves" / "w" / "level.dat"), "world");

    auto capture = LogCapture::install();
    reset::log_outcome(result);
    EXPECT_TRUE(capture->contains("INFO zorvanta_launcher_lib::reset: the launcher was reset: accounts, settings and logs removed, "
                                  "the game kept files=4 bytes="));
    EXPECT_TRUE(capture->contains("secrets=2 secrets_kept=2"));
    zr_log::set_sink(nullptr);
}

TEST(PendingReset, WithoutKeychainTheListsGoAndOnlyTheSessionNamesWaitForALaterStart) {
    TempDir dir;
    fill(dir.path());
    ASSERT_TRUE(zr_data::reset::write_request(dir.path(), {99, std::nullopt}));
    FakeKeychain keychain;
    keychain.usable = false;
    auto result = reset::carry_out(dir.path(), keychain, own_pid());
    ASSERT_TRUE(result.outcome);
    EXPECT_TRUE(result.outcome->secrets_deferred);
    EXPECT_EQ(result.outcome->secrets, 0u);
    EXPECT_EQ(result.outcome->secrets_kept, 0u);
    EXPECT_FALSE(fs::exists(dir.path() / "accounts.json"));
    EXPECT_FALSE(fs::exists(dir.path() / "diz" / "accounts.json"));
    EXPECT_FALSE(fs::exists(dir.path() / "cloud-diz"));
    EXPECT_FALSE(fs::exists(dir.path() / "reset-request.json"));
    EXPECT_FALSE(fs::exists(dir.path() / reset::legacy_pending_secrets_folder));
    EXPECT_TRUE(keychain.entries.empty());
    // The note names the secrets by account id and holds nothing else of the accounts: no
    // name, no login command.
    auto note = read_file(dir.path() / reset::pending_secrets_note);
    EXPECT_EQ(note, reset::write_note({{*zr_auth::model::Uuid::parse("11111111-1111-1111-1111-111111111111"),
                                        *zr_auth::model::Uuid::parse("33333333-3333-3333-3333-333333333333")},
                                       true,
                                       {"d1", "d2"},
                                       {"c1", "c2"}}));
    EXPECT_EQ(note.find("\"username\""), std::string::npos);
    EXPECT_EQ(note.find("/login"), std::string::npos);

    auto capture = LogCapture::install();
    reset::log_outcome(result);
    EXPECT_TRUE(capture->contains("WARN zorvanta_launcher_lib::reset: the keychain is unavailable"));

    // A second reset while the keychain is still closed adds its accounts to the same note.
    write_file(dir.path() / "accounts.json", R"({"activeAccountId":null,"accounts":[
      {"id":"55555555-5555-5555-5555-555555555555","kind":"offline","username":"c","uuid":"66666666-6666-6666-6666-666666666666","addedAt":"2025-01-01T00:00:00Z"}]})");
    write_file(dir.path() / "diz" / "accounts.json", R"([{"Id":"d2"},{"Id":"d3"}])");
    ASSERT_TRUE(zr_data::reset::write_request(dir.path(), {100, std::nullopt}));
    auto still = reset::carry_out(dir.path(), keychain, own_pid());
    ASSERT_TRUE(still.deferred);
    EXPECT_FALSE(still.deferred->finished);
    EXPECT_TRUE(still.outcome);

    // Once the keychain opens, the named sessions and the social session go, and so does the note.
    keychain.usable = true;

    auto later = reset::carry_out(dir.path(), keychain, own_pid());
    ASSERT_TRUE(later.deferred);
    EXPECT_TRUE(later.deferred->finished);
    EXPECT_EQ(later.deferred->secrets, 6u);
    EXPECT_EQ(keychain.removed, (std::vector<std::string>{"11111111-1111-1111-1111-111111111111",
                                                          "33333333-3333-3333-3333-333333333333",
                                                          "55555555-5555-5555-5555-555555555555"}));
    EXPECT_EQ(keychain.entries, (std::vector<std::string>{"diz:d1", "diz:d2", "diz:d3", "cloud:c1", "cloud:c2"}));
    EXPECT_TRUE(keychain.social);
    EXPECT_FALSE(fs::exists(dir.path() / reset::pending_secrets_note));
    EXPECT_FALSE(later.outcome);
    zr_log::set_sink(nullptr);
}

TEST(PendingReset, ListsAnEarlierBuildMovedAsideAreWorkedThroughAndRemoved) {
    TempDir dir;
    auto kept = dir.path() / reset::legacy_pending_secrets_folder / "42";
    write_file(kept / "accounts.json", two_accounts);
    FakeKeychain keychain;
    keychain.usable = false;
    auto waiting = reset::carry_out(dir.path(), keychain, own_pid());
    ASSERT_TRUE(waiting.deferred);
    EXPECT_FALSE(waiting.deferred->finished);
    EXPECT_TRUE(fs::exists(kept / "accounts.json"));

    keychain.usable = true;
    auto done = reset::carry_out(dir.path(), keychain, own_pid());
    ASSERT_TRUE(done.deferred);
    EXPECT_TRUE(done.deferred->finished);
    EXPECT_EQ(keychain.removed, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(fs::exists(dir.path() / reset::legacy_pending_secrets_folder));
}

TEST(PendingReset, AnAppliedRequestThatCouldNotBeDroppedDoesNotResetAgain) {
    TempDir dir;
    zr_data::reset::Request request{555, std::nullopt};
    ASSERT_TRUE(zr_data::reset::write_request(dir.path(), request));
    ASSERT_TRUE(zr_data::reset::mark_applied(dir.path(), request));
    write_file(dir.path() / "accounts.json", two_accounts);  // added after that reset
    FakeKeychain keychain;
    auto result = reset::carry_out(dir.path(), keychain, own_pid());
    EXPECT_FALSE(result.outcome);
    ASSERT_TRUE(result.repeat);
    EXPECT_TRUE(result.repeat->dropped);
    EXPECT_TRUE(fs::exists(dir.path() / "accounts.json"));
    EXPECT_TRUE(keychain.removed.empty());
    EXPECT_FALSE(fs::exists(dir.path() / "reset-request.json"));
    EXPECT_FALSE(zr_data::reset::was_applied(dir.path(), request));
}

TEST(PendingReset, WaitsForTheAskerAtMostTheLimit) {
    TempDir dir;
    pid_t child = ::fork();
    if (child == 0) {
        ::sleep(5);
        ::_exit(0);
    }
    auto started = zr_desktop::process_alive(static_cast<std::uint32_t>(child));
    ASSERT_TRUE(started);
    FakeKeychain keychain;

    // The asker still runs: the reset waits for the limit.
    ASSERT_TRUE(zr_data::reset::write_request(dir.path(), {1, zr_data::reset::AskedBy{static_cast<std::uint32_t>(child), *started}}));
    auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(reset::carry_out(dir.path(), keychain, own_pid(), std::chrono::milliseconds(400)).outcome);
    auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_GE(waited, std::chrono::milliseconds(400));
    EXPECT_LT(waited, std::chrono::seconds(3));

    // The id now names a process with another start time: no wait.
    ASSERT_TRUE(zr_data::reset::write_request(dir.path(), {2, zr_data::reset::AskedBy{static_cast<std::uint32_t>(child), *started + 1000}}));
    before = std::chrono::steady_clock::now();
    EXPECT_TRUE(reset::carry_out(dir.path(), keychain, own_pid(), std::chrono::seconds(10)).outcome);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

}  // namespace

// An unlocked keyring of its own for tests that store secrets through the Secret Service.
//
//   TEST(AccountSecrets, SurviveARestart) {
//       ZR_REQUIRE_PRIVATE_SESSION_BUS();
//       auto keyring = zr_testkit::TestKeyring::start();
//       ASSERT_TRUE(keyring) << keyring.error();
//       ... libsecret calls now reach a fresh, unlocked default ("login") collection ...
//   }   // the daemon stops and its files go
//
// start() runs gnome-keyring-daemon in the foreground with the secrets component only, on the
// private session bus of scripts/with-display (register the test with zr_test(... GUI)),
// unlocked with a random password fed on its standard input, with its keyring files and
// control folder in a temporary folder. It refuses any other bus, so that a test never
// reaches the desktop's real keyring, and returns once the Secret Service answers with an
// unlocked default collection. One keyring at a time per bus. When it stops it drops
// libsecret's shared Secret Service proxy, so that the next keyring is reached afresh; code
// that holds a SecretService of its own must get a new one after a restart.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "zr_testkit/temp_dir.hpp"

namespace zr_testkit {

class TestKeyring {
public:
    static std::expected<std::unique_ptr<TestKeyring>, std::string> start(
        std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Stops the daemon's process group (SIGTERM, then SIGKILL after five seconds) and waits for it.
    ~TestKeyring();
    TestKeyring(const TestKeyring&) = delete;
    TestKeyring& operator=(const TestKeyring&) = delete;

    int pid() const { return pid_; }
    // The daemon's XDG_DATA_HOME; its keyrings are in keyrings/ below.
    std::filesystem::path data_home() const { return folder_.path() / "data"; }

private:
    TestKeyring() = default;

    TempDir folder_{"zr-test-keyring-"};
    int pid_ = -1;
};

}  // namespace zr_testkit

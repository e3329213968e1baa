// Starts the real launcher binary under the test display with temporary folders and reads
// what it logs and leaves on disk.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "launcher_process.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using zr_testkit::read_file;
using zr_testkit::TempDir;
using zr_testkit::write_file;
using zr_launcher_gui::Launcher;
using zr_launcher_gui::only_log_file;
using zr_launcher_gui::wait_for_log;

TEST(StartupGui, StartsInOrderAfterAResetAndKeepsTheGame) {
    TempDir home;
    auto data = home.path() / "data";
    write_file(data / "reset-request.json", R"({"atMs":1741356330000,"askedBy":null})");
    write_file(data / "accounts.json", R"({"accounts":[]})");
    write_file(data / "language", "en");
    write_file(data / "logs" / "launcher.2020-01-01.log", "old");
    write_file(data / "instances" / "main" / "minecraft" / "saves" / "w" / "level.dat", "world");
    write_file(data / "diz" / "accounts.json.tmp", "x");

    Launcher launcher(home.path(), {"ZORVANTA_LAUNCHER_DATA_DIR=" + data.string(), "LANG=tr_TR.UTF-8", "LANGUAGE=", "LC_ALL=", "LC_MESSAGES="});
    auto log = wait_for_log(launcher, data, "background preparation watches the system", 30s);
    ASSERT_NE(log.find("background preparation watches the system"), std::string::npos) << log << launcher.error_output();

    const char* in_order[] = {
        "INFO zorvanta_launcher_lib: the launcher starts",
        "INFO zorvanta_launcher_lib::reset: the launcher was reset: accounts, settings and logs removed, the game kept files=4",
        "WARN zorvanta_launcher_lib::reset: the keychain is unavailable",
        "INFO zorvanta_launcher_lib: interface language language=tr",
        "typed events registered",
        "tray menu built items=\"Zorvanta Launcher'ı Aç | Oyna | DIZ Hesapları | - | Çıkış\"",
        "first start: window sized for this screen",
        "webview rest",
        "background preparation watches the system",
    };
    std::size_t at = 0;
    for (auto line : in_order) {
        auto found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
        at = found;
    }
    // The keyring is probed beside the window, so its one warning comes when the probe ends.
    log = wait_for_log(launcher, data, "OS keychain unavailable; account secrets are kept for this session only", 30s);
    const auto warning = log.find("OS keychain unavailable; account secrets are kept for this session only");
    ASSERT_NE(warning, std::string::npos) << log;
    EXPECT_EQ(log.find("OS keychain unavailable", warning + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("old"), std::string::npos);
    EXPECT_FALSE(fs::exists(data / "reset-request.json"));
    EXPECT_FALSE(fs::exists(data / "accounts.json"));
    EXPECT_FALSE(fs::exists(data / "language"));
    EXPECT_FALSE(fs::exists(data / "logs" / "launcher.2020-01-01.log"));
    EXPECT_FALSE(fs::exists(data / "diz" / "accounts.json.tmp"));
    EXPECT_EQ(read_file(data / "instances" / "main" / "minecraft" / "saves" / "w" / "level.dat"), "world");
    EXPECT_FALSE(fs::exists(data / "reset-pending-secrets"));
    EXPECT_TRUE(fs::exists(data / "reset-pending-secrets.json"));

    struct stat status {};
    ASSERT_EQ(::stat(only_log_file(data / "logs").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    launcher.stop();
}

TEST(StartupGui, NewDataFolderIsPrivate) {
    TempDir home;
    auto data = home.path() / "fresh" / "data";
    Launcher launcher(home.path(), {"ZORVANTA_LAUNCHER_DATA_DIR=" + data.string()});
    auto log = wait_for_log(launcher, data, "background preparation watches the system", 30s);
    ASSERT_NE(log.find("background preparation watches the system"), std::string::npos) << launcher.error_output();
    EXPECT_EQ(fs::status(data).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(StartupGui, ASecondStartHandsItsLinkOverAndEnds) {
    TempDir home;
    auto data = home.path() / "data";
    std::vector<std::string> env = {"ZORVANTA_LAUNCHER_DATA_DIR=" + data.string()};
    Launcher first(home.path(), env);
    auto log = wait_for_log(first, data, "background preparation watches the system", 30s);
    ASSERT_NE(log.find("background preparation watches the system"), std::string::npos) << first.error_output();

    Launcher second(home.path(), env, {"zorvanta://play/abc"});
    EXPECT_EQ(second.wait_exit(20s), 0) << second.error_output();
    log = wait_for_log(first, data, "a link reached the page", 10s);
    EXPECT_NE(log.find(R"(a link reached the page link="{\"kind\":\"playInstance\",\"id\":\"abc\"}")"), std::string::npos) << log;

    // Without a link only the window comes forward.
    Launcher third(home.path(), env);
    EXPECT_EQ(third.wait_exit(20s), 0) << third.error_output();
    EXPECT_TRUE(first.running());
}

}  // namespace

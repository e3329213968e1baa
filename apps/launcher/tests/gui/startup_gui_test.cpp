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

#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using zr_testkit::read_file;
using zr_testkit::TempDir;
using zr_testkit::write_file;

// The launcher as a child process with its own environment.
class Launcher {
public:
    Launcher(const fs::path& home, std::vector<std::string> extra_env, std::vector<std::string> args = {}) {
        std::vector<std::string> env = {
            "HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(), "XDG_DATA_HOME=" + (home / "share").string(),
            "XDG_CACHE_HOME=" + (home / "cache").string(), "XDG_RUNTIME_DIR=" + (home / "run").string(),
        };
        fs::create_directories(home / "run");
        fs::permissions(home / "run", fs::perms::owner_all);
        for (const char* keep : {"DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "PATH", "TZ"})
            if (const char* value = std::getenv(keep)) env.push_back(std::string(keep) + "=" + value);
        for (auto& e : extra_env) env.push_back(std::move(e));
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argv_text = {ZR_LAUNCHER_BINARY};
        for (auto& a : args) argv_text.push_back(std::move(a));
        std::vector<char*> argv;
        for (auto& a : argv_text) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        stderr_path_ = home / "stderr.txt";
        posix_spawn_file_actions_addopen(&actions, 2, stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Launcher() { stop(); }

    // Waits for the process to end on its own; its exit status, or none on time-out.
    std::optional<int> wait_exit(std::chrono::milliseconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        if (!wait_exit(5s)) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    std::string error_output() const { return read_file(stderr_path_); }
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }

private:
    pid_t pid_ = -1;
    fs::path stderr_path_;
};

fs::path only_log_file(const fs::path& logs) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(logs, error))
        if (entry.path().filename().string().starts_with("launcher.")) return entry.path();
    return {};
}

// Waits until the day log holds `text`; the log's content then.
std::string wait_for_log(Launcher& launcher, const fs::path& data, std::string_view text, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    std::string content;
    while (std::chrono::steady_clock::now() < deadline && launcher.running()) {
        auto file = only_log_file(data / "logs");
        if (!file.empty()) {
            content = read_file(file);
            if (content.find(text) != std::string::npos) return content;
        }
        std::this_thread::sleep_for(50ms);
    }
    return content;
}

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
        "INFO zorvanta_launcher_lib::reset: the launcher was reset: accounts, settings and logs removed, the game kept files=3",
        "WARN zorvanta_launcher_lib::reset: the keychain is unavailable",
        "INFO zorvanta_launcher_lib: interface language language=tr",
        "typed events registered",
        "OS keychain unavailable; account secrets are kept for this session only",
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
    EXPECT_EQ(log.find("old"), std::string::npos);
    EXPECT_FALSE(fs::exists(data / "reset-request.json"));
    EXPECT_FALSE(fs::exists(data / "accounts.json"));
    EXPECT_FALSE(fs::exists(data / "language"));
    EXPECT_FALSE(fs::exists(data / "logs" / "launcher.2020-01-01.log"));
    EXPECT_FALSE(fs::exists(data / "diz" / "accounts.json.tmp"));
    EXPECT_EQ(read_file(data / "instances" / "main" / "minecraft" / "saves" / "w" / "level.dat"), "world");
    EXPECT_TRUE(fs::exists(data / "reset-pending-secrets" / "1741356330000" / "accounts.json"));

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

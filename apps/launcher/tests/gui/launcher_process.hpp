// The real launcher binary as a child process under the test display, with temporary
// folders, and what it writes to its day log.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "zr_testkit/files.hpp"

extern char** environ;

namespace zr_launcher_gui {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zr_testkit::read_file;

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
    pid_t pid() const { return pid_; }
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            ended_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return false;
        }
        return true;
    }
    // How the process ended when running() found it gone (128 + the signal when one ended it).
    std::optional<int> ended() const { return ended_; }

private:
    pid_t pid_ = -1;
    std::optional<int> ended_;
    fs::path stderr_path_;
};

inline fs::path only_log_file(const fs::path& logs) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(logs, error))
        if (entry.path().filename().string().starts_with("launcher.")) return entry.path();
    return {};
}

// Waits until the day log holds `text`; the log's content then.
inline std::string wait_for_log(Launcher& launcher, const fs::path& data, std::string_view text, std::chrono::seconds limit) {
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
    // A launcher that died (a crash leaves no line in its log) says so in what the test prints.
    if (auto status = launcher.ended()) content += "\n[the launcher ended with status " + std::to_string(*status) + "]\n";
    return content;
}

}  // namespace zr_launcher_gui

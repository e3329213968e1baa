#include "commands/launch/hooks.hpp"

#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "commands/launch/step.hpp"
#include "zr_rt/time.hpp"

extern char** environ;

namespace zorvanta_launcher_lib::commands::launch {

namespace asio = boost::asio;
using error::CmdError;

namespace {

constexpr auto poll_every = std::chrono::milliseconds(20);
// A cancelled command gets the grace of a cancelled preparation step before it is killed.
constexpr auto cancel_grace = cancelled_step_grace;

std::string status_text(int status) {
    if (WIFEXITED(status)) return "exit status: " + std::to_string(WEXITSTATUS(status));
    const int signal = WTERMSIG(status);
    const char* name = ::sigabbrev_np(signal);
    return "signal: " + std::to_string(signal) + (name ? std::string(" (SIG") + name + ")" : std::string());
}

// The launcher's environment with the hook's entries added; an entry replaces an inherited
// variable of the same name.
std::vector<std::string> environment_with(const HookEnvironment& env) {
    std::vector<std::string> out;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        const auto name = text.substr(0, text.find('='));
        if (!env.contains(std::string(name))) out.emplace_back(text);
    }
    for (const auto& [name, value] : env) out.push_back(name + "=" + value);
    return out;
}

// Ends the command's whole group and reaps its leader.
void kill_group(pid_t pid) {
    ::killpg(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

asio::awaitable<HookOutcome> run_hook_command(std::string command, HookEnvironment env, std::filesystem::path folder,
                                              std::optional<CancelToken> cancel, std::chrono::milliseconds limit) {
    auto environment = environment_with(env);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string shell = "sh", dash_c = "-c";
    char* argv[] = {shell.data(), dash_c.data(), command.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    ::posix_spawnattr_init(&attributes);
    // A group of its own: the limit and a cancel end everything the command started.
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int failed = ::posix_spawnp(&pid, "sh", &actions, &attributes, argv, envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    if (failed != 0) co_return HookOutcome{HookEnd::Failed, std::system_category().message(failed)};

    const auto started = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> cancelled_at;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (cancelled_at) {
                // A cancel ends what the command left running too.
                ::killpg(pid, SIGKILL);
                co_return HookOutcome{HookEnd::Cancelled, {}};
            }
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) co_return HookOutcome{};
            co_return HookOutcome{HookEnd::Failed, "the command exited with " + status_text(status)};
        }
        if (done < 0 && errno != EINTR) {
            const std::string text = std::system_category().message(errno);
            kill_group(pid);
            co_return HookOutcome{HookEnd::Failed, text};
        }
        const auto now = std::chrono::steady_clock::now();
        if (!cancelled_at && cancel && cancel->is_cancelled()) cancelled_at = now;
        if (cancelled_at && now - *cancelled_at >= cancel_grace) {
            kill_group(pid);
            co_return HookOutcome{HookEnd::Cancelled, {}};
        }
        if (now - started >= limit) {
            kill_group(pid);
            co_return HookOutcome{HookEnd::Failed, "the command did not finish within 5 minutes"};
        }
        co_await zr_rt::sleep_for(poll_every);
    }
}

asio::awaitable<std::expected<void, CmdError>> run_pre_launch_hook(std::string command, HookEnvironment env,
                                                                    std::filesystem::path game_folder,
                                                                    CancelToken cancel, std::chrono::milliseconds limit) {
    auto outcome = co_await run_hook_command(std::move(command), std::move(env), std::move(game_folder), cancel, limit);
    if (outcome.end == HookEnd::Cancelled) co_return std::unexpected(CmdError::cancelled("launch cancelled"));
    if (outcome.end == HookEnd::Failed)
        co_return std::unexpected(CmdError::make("ON-KOMUT",
                                                 error::pick("The command set to run before the game failed.",
                                                             "Başlatmadan önceki komut başarısız oldu."),
                                                 std::move(outcome.failure)));
    co_return std::expected<void, CmdError>{};
}

}  // namespace zorvanta_launcher_lib::commands::launch

// The player's own commands around a game: one before it starts and one after it ended, each
// run through the shell in a process group of its own, so that a time limit or a cancelled
// launch ends every process the command started.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "commands/jobs.hpp"
#include "error/cmd_error.hpp"

namespace zorvanta_launcher_lib::commands::launch {

using HookEnvironment = std::map<std::string, std::string>;

inline constexpr std::chrono::seconds hook_time_limit{300};

enum class HookEnd { Done, Failed, Cancelled };
struct HookOutcome {
    HookEnd end = HookEnd::Done;
    std::string failure;  // for Failed: what went wrong, for the player's details
};

// Runs `sh -c command` in `folder` with the launcher's environment plus `env`. A cancel gives
// the command 500 ms to end before its group is killed; so does running out of `limit`.
boost::asio::awaitable<HookOutcome> run_hook_command(std::string command, HookEnvironment env,
                                                     std::filesystem::path folder, std::optional<CancelToken> cancel,
                                                     std::chrono::milliseconds limit = hook_time_limit);

// The pre-launch command: a failure is the launch error "ON-KOMUT"; a cancel is "IPTAL".
boost::asio::awaitable<std::expected<void, error::CmdError>> run_pre_launch_hook(
    std::string command, HookEnvironment env, std::filesystem::path game_folder, CancelToken cancel,
    std::chrono::milliseconds limit = hook_time_limit);

}  // namespace zorvanta_launcher_lib::commands::launch

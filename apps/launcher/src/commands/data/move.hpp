// Moving the data folder from the page: the prechecks, the plan, the move with its progress,
// the cancel, the restart after it, and finishing an earlier move at a later start.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "error/cmd_error.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.data.hpp"
#include "zr_data/error.hpp"

namespace zr_shell {
class App;
}

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::data {

// The refusal of a move while something else needs the data folder as it is.
std::expected<void, error::CmdError> check_move_allowed(state::AppState& state);

// A data folder library error as the page's error.
error::CmdError move_error(const zr_data::Error& failure);

boost::asio::awaitable<std::expected<DataOverview, error::CmdError>> overview();
boost::asio::awaitable<std::expected<MovePlanView, error::CmdError>> plan(std::string picked);
// `progress` is called on the moving thread; `restart` runs after a committed move.
boost::asio::awaitable<std::expected<void, error::CmdError>> start(std::string picked,
                                                                    std::function<void(const MoveProgressView&)> progress,
                                                                    std::function<void()> restart);
void cancel();

// Waits a little, then quits (when a quit is pending) or relaunches from the new folder.
void restart_after_move(std::shared_ptr<zr_shell::App> app);
// Replaces what restart_after_move does (tests, which must not relaunch themselves); empty
// restores the restart.
void set_move_restart(std::function<void()> restart);

// After `delay`, deletes the old folders a move left behind, under the data-job lock.
boost::asio::awaitable<void> finish_move_at_start(std::filesystem::path pointer_path, std::filesystem::path in_use,
                                                  std::optional<std::filesystem::path> default_root,
                                                  std::chrono::steady_clock::duration delay);

}  // namespace zorvanta_launcher_lib::commands::data

// The guard of an edit of an instance's files: refused while the instance's game runs (the
// game writes its own copies back on exit), else the instance lock, held for the whole edit.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "commands/jobs.hpp"
#include "error/cmd_error.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::instances {

// The player's words for what cannot change while the game is open.
struct BlockedSetting {
    std::string_view english;
    std::string_view turkish;
};
inline constexpr BlockedSetting server_list_setting{
    "You can't change the server list while the game is open. Close the game first.",
    "Oyun açıkken sunucu listesi değiştirilemez. Önce oyunu kapat."};
inline constexpr BlockedSetting graphics_setting{
    "You can't change the graphics setting while the game is open. Close the game first.",
    "Oyun açıkken grafik ayarı değiştirilemez. Önce oyunu kapat."};

// Looks for a game of the instance before waiting for its lock and again once it holds it.
boost::asio::awaitable<std::expected<InstanceLock::Guard, error::CmdError>> ensure_game_closed(
    std::shared_ptr<state::AppState> state, std::string instance_id, BlockedSetting setting);

// "OYUN-ACIK-MOD" while a game of the instance runs: its mods, version and keys stay as the game
// loaded them.
std::expected<void, error::CmdError> ensure_game_closed_for_mods(state::AppState& state, const std::string& instance_id);

// The graphics and shader edits' guard.
boost::asio::awaitable<std::expected<InstanceLock::Guard, error::CmdError>> ensure_game_closed_for_graphics(
    std::shared_ptr<state::AppState> state, std::string instance_id);

}  // namespace zorvanta_launcher_lib::commands::instances

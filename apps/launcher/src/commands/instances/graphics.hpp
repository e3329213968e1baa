// The graphics preset of an instance: read at any time, changed only while its game is closed.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "error/cmd_error.hpp"
#include "zr_api/types/zr_mc.instance.options.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::instances {

boost::asio::awaitable<std::expected<zr_mc::instance::options::GraphicsState, error::CmdError>> graphics_state(
    std::shared_ptr<state::AppState> state, std::string id);
// Applies the pick: into options.txt, or kept for the first launch while there is none.
boost::asio::awaitable<std::expected<zr_mc::instance::options::GraphicsState, error::CmdError>> set_graphics(
    std::shared_ptr<state::AppState> state, std::string id, zr_mc::instance::options::GraphicsPreset preset);
// Applies the pick after keeping a copy of options.txt for undo when the pick changes it.
boost::asio::awaitable<std::expected<zr_mc::instance::options::GraphicsSwitch, error::CmdError>> switch_graphics(
    std::shared_ptr<state::AppState> state, std::string id, zr_mc::instance::options::GraphicsPreset preset);
// Puts the preset's options back from the copy; none when the copy is gone.
boost::asio::awaitable<std::expected<std::optional<zr_mc::instance::options::GraphicsState>, error::CmdError>>
undo_graphics(std::shared_ptr<state::AppState> state, std::string id, std::string backup);

}  // namespace zorvanta_launcher_lib::commands::instances

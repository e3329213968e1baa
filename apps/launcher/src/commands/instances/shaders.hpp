// The shader pack that Iris draws in an instance's game: shown, and switched on or off.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "error/cmd_error.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.instances.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::instances {

// None when there is nothing to draw: no pack chosen, the pack gone, or no Iris among the mods.
boost::asio::awaitable<std::expected<std::optional<ShaderView>, error::CmdError>> shader_view(
    std::shared_ptr<state::AppState> state, std::string id);
// Changes only Iris's enableShaders setting, and only while the game is closed.
boost::asio::awaitable<std::expected<std::optional<ShaderView>, error::CmdError>> set_shader(
    std::shared_ptr<state::AppState> state, std::string id, bool on);

}  // namespace zorvanta_launcher_lib::commands::instances

// The in-game server list of an instance, edited from the page one change at a time.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <memory>
#include <string>

#include "error/cmd_error.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.instances.hpp"
#include "zr_api/types/zr_mc.server.edit.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::instances {

// Applies the edit to servers.dat under the instance's lock; refused with "OYUN-ACIK" while
// the instance's game runs, since the game writes its own copy of the list back on exit.
boost::asio::awaitable<std::expected<ServerEditView, error::CmdError>> edit_server_list(
    std::shared_ptr<state::AppState> state, std::string instance_id, zr_mc::server::edit::ServerEdit edit);

}  // namespace zorvanta_launcher_lib::commands::instances

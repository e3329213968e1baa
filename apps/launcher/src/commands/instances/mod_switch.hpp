// The switch beside each file of an instance's mod list. The launcher's overlay mod follows the
// overlay setting, a mod of an official pack item follows the mod centre's choice of that item,
// and any other mod is renamed between "x.jar" and "x.jar.disabled".
#pragma once

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <memory>
#include <string>

#include "error/cmd_error.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::instances {

boost::asio::awaitable<std::expected<void, error::CmdError>> set_mod_enabled(std::shared_ptr<state::AppState> state,
                                                                             std::string instance_id,
                                                                             std::string file_name, bool enabled);

}  // namespace zorvanta_launcher_lib::commands::instances

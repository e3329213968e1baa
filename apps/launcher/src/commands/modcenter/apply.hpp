// Applying a mod centre selection to an instance: the pack sync installs, turns back on or
// removes the files of the items whose choice changed. The caller holds the instance lock.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <memory>
#include <string>

#include "error/cmd_error.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.modcenter.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::modcenter {

// "PAKET-YOK": the instance's pack manifest cannot be had, so nothing can be planned.
error::CmdError no_pack_manifest();

boost::asio::awaitable<std::expected<void, error::CmdError>> apply_selection(std::shared_ptr<state::AppState> state,
                                                                             std::string instance_id,
                                                                             ModSelectionInput selection);

}  // namespace zorvanta_launcher_lib::commands::modcenter

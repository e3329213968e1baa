// "Geri al" for the extra copies a launch turned off: this run's launches ask about them
// instead, and they come back on now, or at the instance's next start while it is busy.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands/modhealth/state.hpp"
#include "error/cmd_error.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::modhealth {

// The names that are plain mod file names of the mods folder, in their order; anything that
// could reach another folder (slashes, backslashes, colons, control characters) or is no mod
// file is dropped.
std::vector<std::string> clean_mod_file_names(std::vector<std::string> names);

// Switches each "<name>.disabled" of the mods folder back on; a missing one is passed over, a
// failure logged. Blocking.
void put_back_copies(const std::filesystem::path& mods_folder, const std::vector<std::string>& names);

// True when the copies were switched on now; false when the instance's game runs or another
// job holds the instance (they wait for its next start).
boost::asio::awaitable<std::expected<bool, error::CmdError>> undo_duplicates(std::shared_ptr<state::AppState> state,
                                                                             ModHealth& health, std::string instance_id,
                                                                             std::vector<std::string> files);

}  // namespace zorvanta_launcher_lib::commands::modhealth

// The library commands over one instance's folder: its logs, the room it takes and its group.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "error/cmd_error.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.library.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::library {

// The file name of the captured log a running game of the instance writes now; none when no
// game of it runs.
std::optional<std::string> live_log_name(state::AppState& state, const std::string& instance_id);

// The captured sessions in `<data>/logs`, newest first, then the game's own files of the
// instance's game folder. Only names go out: every file lies in one of those two folders.
boost::asio::awaitable<std::expected<std::vector<GameLogSessionView>, error::CmdError>> instance_logs(
    std::filesystem::path data_dir, std::string instance_id, std::optional<std::string> live_name);

// The room the instance folder takes; an unchanged folder answers from the last measurement.
// One walk at a time in the process: a newer request stops the one under way.
boost::asio::awaitable<std::expected<InstanceDiskUsageView, error::CmdError>> measure_instance(
    std::filesystem::path instances, std::string instance_id, std::string request_id);
// Stops the walk of `request_id` when it is the one under way.
void stop_measurement(const std::string& request_id);

// Stores the instance's library group; none or a blank text removes it.
boost::asio::awaitable<std::expected<void, error::CmdError>> set_instance_group(std::filesystem::path instances,
                                                                              std::string instance_id,
                                                                              std::optional<std::string> group);

}  // namespace zorvanta_launcher_lib::commands::library

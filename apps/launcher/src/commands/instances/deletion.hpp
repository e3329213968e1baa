// Taking an instance out of the library into the launcher trash, and bringing it back.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "commands/jobs.hpp"
#include "error/cmd_error.hpp"
#include "zr_mc/instance/record.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::instances {

// The one process-wide lock over the official instance's presence and its deletion record:
// the automatic making of the official instance takes it too.
std::shared_ptr<InstanceLock> official_lock();

// Clears the record of the official instance's deletion when there is one; a failed write is
// logged only.
boost::asio::awaitable<void> forget_official_deletion(std::filesystem::path data_dir);

// Moves the instance's folder into the launcher trash and answers the trash id. Refused with
// "KURULUM-MESGUL" while a game of the instance runs or another operation holds its lock.
boost::asio::awaitable<std::expected<std::string, error::CmdError>> delete_instance(
    std::shared_ptr<state::AppState> state, std::string id);

// Brings a trashed instance back, under a free id and a name no other instance has.
boost::asio::awaitable<std::expected<zr_mc::instance::Instance, error::CmdError>> restore_instance(
    std::shared_ptr<state::AppState> state, std::string trash_id);

}  // namespace zorvanta_launcher_lib::commands::instances

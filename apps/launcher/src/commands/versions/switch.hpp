// Settling a Minecraft version switch that an earlier run left half done, before anything
// reads the instance's game folder.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <filesystem>
#include <memory>

#include "commands/jobs.hpp"
#include "error/cmd_error.hpp"
#include "zr_mc/instance/record.hpp"
#include "zr_mc/instance/version_switch.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::versions {

// The one process-wide lock of version switches.
std::shared_ptr<InstanceLock> switch_lock();

// Where a switch under way keeps its journal: <game folder>/.zorvanta/version-switch.json.
std::filesystem::path switch_journal_path(const std::filesystem::path& game_dir);

// Succeeds at once when the instance has no switch journal; otherwise, under the switch lock,
// looks again and finishes the recorded switch, or fails when it cannot.
boost::asio::awaitable<std::expected<void, error::CmdError>> finish_interrupted_switch(
    std::shared_ptr<state::AppState> state, zr_mc::instance::Instance instance);

// Carries a journal already on disk to its end, under the switch lock the caller holds: the
// remaining steps, the add-on indexes, the instance's record, then the journal removed. Gives
// the journal as it ended.
boost::asio::awaitable<std::expected<zr_mc::instance::version_switch::SwitchJournal, zr_mc::Error>> complete_switch(
    std::shared_ptr<state::AppState> state, std::string instance_id, std::filesystem::path game_dir,
    zr_mc::instance::version_switch::SwitchJournal journal);

// Run once at start: settles the interrupted switch of every instance that has one. Failures
// are logged ("could not finish a version switch") and the instance is left as it is.
boost::asio::awaitable<void> finish_pending_switch(std::shared_ptr<state::AppState> state);

// What a finished switch changes in the instance's record: the target version, and the loader
// and pack that the switch's context names (null removes the pack; a missing key keeps it).
void apply_switch_context(zr_mc::instance::Instance& instance, const zr_mc::instance::version_switch::SwitchJournal& journal);

}  // namespace zorvanta_launcher_lib::commands::versions

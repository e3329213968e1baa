// "Otomatik Temizlik": the automatic cleanup round, at most once every 20 hours, and the
// daily loop that start-up spawns for it.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "error/cmd_error.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.cleanup.hpp"
#include "zr_data/housekeeping.hpp"
#include "zr_data/housekeeping/unused_game_files.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::cleanup {

// The stop flag of the round that runs now, if any.
using RoundToken = std::shared_ptr<std::atomic<bool>>;

// What holds the cleanup back now, in this order: a running game, a launch being prepared, an
// install, backup or Java runtime job, another job in the data folder. Each source is read
// under its own lock, one after the other.
std::optional<CleanupBlock> cleanup_block(state::AppState& state);

// The refusal a reason of the gate becomes ("TEMIZLIK-OYUN", "TEMIZLIK-HAZIRLIK",
// "TEMIZLIK-ISLEM", "TEMIZLIK-VERI"), in the UI language.
error::CmdError block_error(CleanupBlock reason);

// Stops the running round's removal of game files (switching automatic cleanup off does);
// the stopped round is not owed.
void stop_running_round();

// The round's waits: the first attempt after start, the daily attempts, an owed round after
// nothing blocks any more, and the watchdog that stops a round's removals. Tests shorten them.
struct RoundTimes {
    std::chrono::milliseconds first{90'000};
    std::chrono::milliseconds every{86'400'000};
    std::chrono::milliseconds owed{180'000};
    std::chrono::milliseconds watchdog{120'000};
};
RoundTimes& round_times();

// A round is owed: the last attempt was refused by the gate or the data-job lock, or a block
// stopped the running round.
bool round_owed();
// A delayed round waits to run.
bool owed_round_scheduled();

// The status changed (a game, a launch preparation, a job or the data-job lock): tells the
// page through "cleanup-status-changed" and steers the automatic round. Never fails; callable
// from any thread.
void emit_status_changed() noexcept;
// The round's side of it: a block stops a running round and leaves it owed; with nothing
// blocking, an owed round runs once after `RoundTimes::owed`.
// An owed round is spawned on `executor`; without one it waits for the next status change.
void steer_round(const std::shared_ptr<state::AppState>& state, std::optional<boost::asio::any_io_executor> executor);

// Cancels the token after `after` unless the task is cancelled first.
boost::asio::awaitable<void> round_watchdog(RoundToken token, std::chrono::milliseconds after);

inline constexpr std::chrono::milliseconds round_interval{72'000'000};  // 20 hours

// Whether a round is due: never ran, the clock went back, or 20 hours have passed.
bool round_due(std::int64_t last_round_ms, std::int64_t now_ms);

// What the round must keep: the game versions (with loaders) of every instance, of every
// deleted instance still in the trash and of a half-done version switch, and the Java
// executables chosen by hand. An error text names what could not be read: the game files
// then wait for a later round. Blocking.
struct GameFileUse {
    std::vector<zr_mc::shared_files::InstanceUse> uses;
    std::vector<std::filesystem::path> java_paths;
};
std::expected<GameFileUse, std::string> gather_game_file_use(const std::filesystem::path& data_dir);

// The round's game-file step with its record: reads the record again, runs the removal when
// automatic cleanup is on and the round was not stopped, and keeps the record's `unused`.
// Blocking.
void remove_unused_game_files_step(const std::filesystem::path& data_dir, const GameFileUse& use,
                                   std::chrono::system_clock::time_point now, const RoundToken& token);

// What the leftover scan starts from: the instances' game folders and last plays, and the
// folders of the games running now.
struct LeftoverInputs {
    zr_data::housekeeping::ScanContext context;
    zr_data::housekeeping::InUse in_use;
};
boost::asio::awaitable<LeftoverInputs> leftover_inputs(std::shared_ptr<state::AppState> state);

// The round's blocking part: purges the trash and removes leftovers (a lighter scan once the
// round was stopped), then the game-file step when there is a use to judge by. Blocking.
zr_data::housekeeping::TidyReport tidy_and_remove(const zr_data::housekeeping::ScanContext& context,
                                                  const zr_data::housekeeping::InUse& in_use,
                                                  const std::optional<GameFileUse>& use,
                                                  std::chrono::system_clock::time_point now, const RoundToken& token);

// One automatic round (never fails; everything is logged). It holds the data-job lock while
// it works; refused by the gate or the lock, it is owed.
boost::asio::awaitable<void> auto_round(std::shared_ptr<state::AppState> state);

// Waits `RoundTimes::owed`, then runs an owed round.
boost::asio::awaitable<void> delayed_round(std::weak_ptr<state::AppState> state);

// Waits `RoundTimes::first` after start, then runs a round every `RoundTimes::every`,
// counted from the end of the last one. Never ends.
boost::asio::awaitable<void> daily_loop(std::weak_ptr<state::AppState> state);

}  // namespace zorvanta_launcher_lib::commands::cleanup

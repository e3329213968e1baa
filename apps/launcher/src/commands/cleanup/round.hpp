// "Otomatik Temizlik": the automatic cleanup round, at most once every 20 hours, and the
// daily loop that start-up spawns for it.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zr_api/types.hpp"
#include "zr_data/housekeeping/unused_game_files.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::cleanup {

// The stop flag of the round that runs now, if any.
using RoundToken = std::shared_ptr<std::atomic<bool>>;

// What holds the cleanup back now: a running game, or a launch being prepared.
std::optional<CleanupBlock> cleanup_block(state::AppState& state);

// Stops the running round's removal of game files (switching automatic cleanup off does).
void stop_running_round();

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

// One automatic round (never fails; everything is logged).
boost::asio::awaitable<void> auto_round(std::shared_ptr<state::AppState> state);

// Waits 90 seconds after start, then runs a round every 24 hours. Never ends.
boost::asio::awaitable<void> run_rounds(std::weak_ptr<state::AppState> state);

}  // namespace zorvanta_launcher_lib::commands::cleanup

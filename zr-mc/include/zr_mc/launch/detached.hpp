// Games left running when the launcher quits: the note `running-game.json` in the data folder
// that lists them (`DetachedGame`, declared by the API schema), and the adoption of each one at
// the next start, after proving that its process is still the same one (same id and start time).
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "zr_api/types/zr_mc.launch.detached.hpp"
#include "zr_mc/error.hpp"
#include "zr_mc/launch/process.hpp"

namespace zr_mc::launch::detached {

// The note: the first game, with every other one in its `more`. An empty list removes it.
std::expected<void, Error> save_detached_games(const std::filesystem::path& data_dir,
                                               const std::vector<DetachedGame>& games);
// The noted games, first first; empty without a usable note. The note is removed once read, so
// a damaged one is reported once and never read again.
std::vector<DetachedGame> load_detached_games(const std::filesystem::path& data_dir);
std::optional<DetachedGame> read_detached_note(const std::filesystem::path& data_dir);
std::expected<void, Error> write_detached_game(const std::filesystem::path& data_dir, const DetachedGame& record);

// The record of a running game at quit; none when it has no process id or its process is gone.
std::optional<DetachedGame> note_running_game(const process::RunningGame& game, std::string instance_id,
                                              std::string game_dir, std::optional<GameAccount> account);

// Follows a noted game again when its process is still the same one: a handle like that of a
// game started in this run, its window already marked. None when the proof fails (the process
// ended, or its id now belongs to another process).
boost::asio::awaitable<std::optional<process::RunningGame>> adopt_detached_game(
    DetachedGame record, std::chrono::milliseconds check_interval = std::chrono::seconds(5));

struct AdoptedInputs {
    std::chrono::nanoseconds shown_after{};  // from the game's start to its window mark
    zr_rt::CancelSignal stop;
    std::shared_ptr<process::GameOutput> output;
    std::uint32_t pid = 0;
    std::uint64_t process_started = 0;
    std::chrono::milliseconds check_interval = std::chrono::seconds(5);
};

// Waits for an adopted game's end (noticed within one check interval), honours a stop, and
// writes its exit record: play time always, no code, no diagnosis.
boost::asio::awaitable<void> watch_adopted_game(AdoptedInputs inputs, process::ExitWriter exit);

}  // namespace zr_mc::launch::detached

// Games an earlier start of the launcher left running: at start-up each noted game whose
// process is provably the same one is followed again until its end; a game that ended
// meanwhile has its session counted from its log.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "zr_api/types/zr_mc.launch.detached.hpp"
#include "zr_mc/launch/process.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::launch {

// Reads (and so removes) the note of games left running; adopts each game whose process has the
// noted id and start time, and counts the session of every other one. Returns once the adopted
// games are in the running list; their followers run on.
boost::asio::awaitable<void> adopt_detached(std::shared_ptr<state::AppState> state,
                                            std::chrono::milliseconds check_interval = std::chrono::seconds(5));

// A noted game that ended while no launcher ran: its play time from the game log's last write.
boost::asio::awaitable<void> count_detached_session(std::shared_ptr<state::AppState> state,
                                                    zr_mc::launch::detached::DetachedGame note);

// At quit: notes every game of the running list whose process still runs in
// `running-game.json`, so that the next start follows it again. Nothing is written (and an
// existing note stays) when no game runs. Answers how many games were noted.
std::size_t leave_running_games_note(state::AppState& state);

// Follows an adopted game to its end: the running list, play time and "adopted-game-exited".
boost::asio::awaitable<void> watch_adopted_game(std::shared_ptr<state::AppState> state, std::string instance_id,
                                                std::uint64_t number, zr_mc::launch::process::RunningGame game,
                                                std::chrono::system_clock::time_point started_at);

}  // namespace zorvanta_launcher_lib::commands::launch

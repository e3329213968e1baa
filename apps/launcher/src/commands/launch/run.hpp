// One press of Play: the run that prepares an instance, starts its game and hands the game to a
// task that follows it to its end. The page hears of each step as a launch event.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <filesystem>

#include <boost/asio/awaitable.hpp>

#include "commands/jobs.hpp"
#include "error/cmd_error.hpp"

namespace zr_mc::paths {
struct GamePaths;
}
namespace zr_mc::instance {
struct Instance;
}

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::launch {

struct LaunchSettings;
struct LaunchEventView;

// Sends one launch event to the page; a failed send is ignored by every sender.
using EventSink = std::shared_ptr<std::function<void(const LaunchEventView&)>>;

// How long each step of one launch took, logged once as "launch timings".
class LaunchTimings {
public:
    using Clock = std::chrono::steady_clock;
    LaunchTimings();
    explicit LaunchTimings(std::function<Clock::time_point()> clock);

    // Records the time since the previous mark (0 when the clock went back).
    void mark(std::string_view step);
    // The steps as "name=ms" joined by spaces, in the order they were marked.
    std::string steps_text() const;
    // Logs the timings with the outcome ("done", "cancelled" or "error").
    void finish(std::string_view outcome) const;

private:
    std::function<Clock::time_point()> clock_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::uint64_t>> steps_;
    Clock::time_point start_;
    Clock::time_point last_;
};

// The game paths launches work with: those of the Java service when it runs, so that the
// servers it was given are the ones every game file comes from.
zr_mc::paths::GamePaths launch_game_paths(const state::AppState& state);

// Prepares and starts the instance's game. Ends once the game runs and its end task is started,
// or when a step refused, failed, was cancelled or asks the player something first.
boost::asio::awaitable<std::expected<void, error::CmdError>> run_launch(std::shared_ptr<state::AppState> state,
                                                                        std::string instance_id, bool auto_join,
                                                                        const LaunchSettings& settings,
                                                                        EventSink events,
                                                                        std::function<void()> close_events,
                                                                        CancelToken cancel,
                                                                        std::shared_ptr<LaunchTimings> timings);

// The instance's lock entry as the background preparation shares it with its worker: the
// preparation takes the lock in two phases and says while it holds it, so that the worker can
// tell another holder of the entry from its own.
struct BackgroundLock {
    std::shared_ptr<InstanceLock> entry;
    std::atomic<bool> held{false};
};

// Prepares an instance ahead of its launch, as a launch would but with two parallel downloads,
// no Java question and the lock taken only around the steps that read the instance. Fails with
// "CEVRIMDISI" without the network and "KURULUM-DEGISTI" when the instance changed meanwhile.
boost::asio::awaitable<std::expected<void, error::CmdError>> prepare_in_background(
    BackgroundLock& lock, std::shared_ptr<state::AppState> state, const zr_mc::instance::Instance& instance,
    const std::filesystem::path& instance_folder, const std::filesystem::path& game_folder, EventSink events,
    CancelToken cancel);

// The next number the page names a game by; numbers are never reused in one run.
std::uint64_t next_game_number();

// The application's state, once start-up made it; null before.
std::shared_ptr<state::AppState> launcher_state();
// Sends one event of a launch; a sink that is gone is ignored.
void send_event(const EventSink& events, const LaunchEventView& event);

// The refusals of a launch.
error::CmdError no_account_error();
error::CmdError world_open_error();

// Whether the lock file of a world is held by a running game (a missing file is free).
bool world_in_use(const std::filesystem::path& world_folder);

}  // namespace zorvanta_launcher_lib::commands::launch

namespace zorvanta_launcher_lib::commands::launch {

// The whole of one Play: registers the launch (a newer one cancels it), runs it, logs its
// timings and sends its last event when it failed or was cancelled. `close_events` is told
// when no event of this launch follows any more.
boost::asio::awaitable<std::expected<void, error::CmdError>> play(std::string instance_id, bool auto_join,
                                                                  LaunchSettings settings, EventSink events,
                                                                  std::function<void()> close_events);
// Cancels the launch being prepared and closes the games of this run whose window is not up.
void cancel_launch();

}  // namespace zorvanta_launcher_lib::commands::launch

// The background preparation's worker: one task for the life of the process that waits until a
// run is due, checks whether the computer and the launcher are free for it, prepares the chosen
// instance as a launch would (two parallel downloads, no questions) and records the outcome,
// which sets the next attempt. A launch, a game or another job always comes first.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "prepare/prepare.hpp"
#include "zr_net/background.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::prepare {

// One look at everything that may hold a run back.
struct Conditions {
    bool wanted = false;  // the setting is on and an instance is chosen
    bool game = false;    // a game runs or a launch is under way
    bool busy = false;    // another job uses the launcher
    SystemProbe system;
};

// The first reason to hold, in the order of importance; none when a run may go.
std::optional<zr_net::background::Hold> hold_of(const Conditions& conditions);

// A snapshot of the conditions now (`Prepare`'s probe, or this platform's answers).
Conditions conditions(Prepare& prepare, state::AppState& state);

// The worker. Returns only once `close` was called.
boost::asio::awaitable<void> run_worker(std::shared_ptr<Prepare> prepare, std::shared_ptr<state::AppState> state);
// Ends the worker at its next wait (a run under way is stopped first).
void close(Prepare& prepare);

// Stops a run under way before a launch and waits up to 3 seconds for its end; the launch goes
// on either way. Does nothing without the state or a run.
boost::asio::awaitable<void> stop_for_launch(std::shared_ptr<Prepare> prepare);
// The same before an instance is deleted, only when the run under way prepares that instance.
boost::asio::awaitable<void> stop_for_instance(std::shared_ptr<Prepare> prepare, std::string instance_id);

// The notices a run kept for the next launch of `instance_id`, taken out in the order they were
// kept; empty without the state.
std::vector<commands::launch::LaunchEventView> take_launch_events(Prepare* prepare, const std::string& instance_id);

// The event sink a run gives the preparation: progress becomes the status (sent to the page
// while the main window is in sight), pack and mod notices are kept for the next launch.
void take_run_event(Prepare& prepare, const std::string& instance_id, const commands::launch::LaunchEventView& event);

}  // namespace zorvanta_launcher_lib::prepare

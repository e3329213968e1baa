// Background preparation's managed state: the player's choice ("Arka planda hazırla" and the
// instance the command bar shows), the run under way, the status the command bar shows, when
// the next run is due and the pacing of the background downloads. Every member is guarded by
// `mutex`, which is never held across a wait.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "commands/jobs.hpp"
#include "startup/setup_support.hpp"
#include "zr_api/types.hpp"
#include "zr_net/background.hpp"

namespace zorvanta_launcher_lib::prepare {

struct Prepare {
    using Clock = std::chrono::steady_clock;
    struct Run {
        std::string instance_id;
        commands::CancelToken cancel;
    };

    std::mutex mutex;
    PrepareSettings settings;
    // The version text the page sent with the instance; only compared to notice a change.
    std::optional<std::string> version;
    std::optional<Run> running;
    PrepareStatusView status{PrepareStatusView::Idle{}};
    // When the next run is due; none while nothing made one due.
    std::optional<Clock::time_point> due;
    // The background downloads' pacing: when their next pass is due.
    zr_net::background::Pacing pacing;
    // The worker's single stored wake-up: set by a nudge, taken by the worker's next wait.
    bool woken = false;
};

// Holds background work back until `delay` from now, keeping a later hold already set.
void pause_for(Prepare& prepare, std::chrono::milliseconds delay, Prepare::Clock::time_point now = Prepare::Clock::now());

// The page's choice: stops a run that no longer fits it, saves a changed choice to
// `prepare.json` in `data_dir` and makes a run due in 3 seconds when the choice or the version
// changed and there is something to prepare.
void configure(Prepare& prepare, const std::filesystem::path& data_dir, bool enabled,
               std::optional<std::string> instance_id, std::optional<std::string> version);

// What the command bar shows now; "idle" without the state.
PrepareStatusView status_of(Prepare* prepare);

// `prepare.json` in `folder`, written atomically: {"enabled", "instanceId"}.
std::expected<void, std::string> write_prepare_file(const std::filesystem::path& folder, const PrepareSettings& settings);

}  // namespace zorvanta_launcher_lib::prepare

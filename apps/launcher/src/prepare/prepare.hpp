// Background preparation's managed state: the player's choice ("Arka planda hazırla" and the
// instance the command bar shows), the run under way, the status the command bar shows, when
// the next run is due and the notices runs kept for the next launch. Every member is guarded by
// `mutex`, which is never held across a wait.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "commands/jobs.hpp"
#include "startup/setup_support.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.launch.hpp"
#include "zr_api/types/zorvanta_launcher_lib.prepare.hpp"
#include "zr_net/background.hpp"
#include "zr_rt/detail/event.hpp"

namespace zorvanta_launcher_lib::prepare {

// What the system's probe knows of the computer. On Linux it knows little: no full-screen
// application, power saving and metering unknown, nothing confirms a free connection.
struct SystemProbe {
    enum class Answer : std::uint8_t { No, Yes, Unknown };
    bool full_screen = false;
    Answer power_saver = Answer::Unknown;
    Answer metered = Answer::Unknown;
    std::array<bool, 2> cost_flags{false, false};
    bool cost_confirmed = false;
    std::uint8_t connectivity = 0;  // 1 and 2 mean offline, 3 unknown
};

struct Prepare {
    using Clock = std::chrono::steady_clock;
    struct Run {
        std::string instance_id;
        // Stops the run.
        commands::CancelToken cancel;
        // Cancelled by the worker once the run has ended.
        commands::CancelToken done;
    };

    std::mutex mutex;
    PrepareSettings settings;
    // The version text the page sent with the instance; only compared to notice a change.
    std::optional<std::string> version;
    std::optional<Run> running;
    PrepareStatusView status{PrepareStatusView::Idle{}};
    // When the next run is due, and how holds and failures move it.
    zr_net::background::Pacing pacing;
    // When progress last went to the page, and its whole percent then.
    std::optional<Clock::time_point> last_emit;
    std::uint32_t last_percent = 0;
    // Notices of runs, kept for the next launch of each instance.
    std::map<std::string, std::vector<commands::launch::LaunchEventView>> queued;
    // The worker's single stored wake-up: set by every wake, taken by the worker's next wait.
    bool woken = false;
    std::optional<zr_rt::detail::Event> waiter;
    // The worker ends at its next wait.
    bool closed = false;
    // Answers the system's state; empty: this platform's answers.
    std::function<SystemProbe()> probe;
};

// Wakes the worker so it reads the due time again; `prepare.mutex` is held by the caller.
void wake_locked(Prepare& prepare);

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

// The background preparation's managed state: the player's choices and the pacing that says
// when its next pass is due.
#pragma once

#include <mutex>

#include "startup/setup_support.hpp"
#include "zr_net/background.hpp"

namespace zr_shell {
class App;
}

namespace zorvanta_launcher_lib::prepare {

struct Prepare {
    PrepareSettings settings;
    std::mutex mutex;  // guards what follows; never held across a wait
    zr_net::background::Pacing pacing;
    // The worker's single stored wake-up: set by a nudge, taken by the worker's next wait.
    bool woken = false;
};

// Brings the next pass forward for `reason` and wakes the worker; does nothing before the
// state is registered.
void nudge(zr_shell::App& app, zr_net::background::Nudge reason);

}  // namespace zorvanta_launcher_lib::prepare

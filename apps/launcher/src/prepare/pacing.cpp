#include "prepare/pacing.hpp"

#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::prepare {

void nudge(zr_shell::App& app, zr_net::background::Nudge reason) {
    auto state = app.state<Prepare>();
    if (!state) return;
    std::lock_guard hold(state->mutex);
    state->pacing.nudge(reason, zr_net::background::Pacing::Clock::now());
    state->woken = true;
}

}  // namespace zorvanta_launcher_lib::prepare

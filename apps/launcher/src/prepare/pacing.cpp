#include "prepare/pacing.hpp"

#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::prepare {

void nudge(zr_shell::App& app, zr_net::background::Nudge reason) {
    auto state = app.state<Prepare>();
    if (!state) return;
    std::lock_guard hold(state->mutex);
    state->pacing.nudge(reason, zr_net::background::Pacing::Clock::now());
    wake_locked(*state);
}

void on_content_changed(zr_shell::App& app) {
    auto state = app.state<Prepare>();
    if (!state) return;
    {
        std::lock_guard hold(state->mutex);
        if (state->running) return;
    }
    nudge(app, zr_net::background::Nudge::Content);
}

}  // namespace zorvanta_launcher_lib::prepare

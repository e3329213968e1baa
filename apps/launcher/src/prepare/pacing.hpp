// Nudging the background preparation: a reason brings its next pass forward.
#pragma once

#include "prepare/prepare.hpp"
#include "zr_net/background.hpp"

namespace zr_shell {
class App;
}

namespace zorvanta_launcher_lib::prepare {

// Brings the next pass forward for `reason` and wakes the worker; does nothing before the
// state is registered.
void nudge(zr_shell::App& app, zr_net::background::Nudge reason);
// New content from the content service: a run soon, unless one is under way.
void on_content_changed(zr_shell::App& app);

}  // namespace zorvanta_launcher_lib::prepare

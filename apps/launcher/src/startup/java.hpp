// Start-up of the Java service (its slot in the application state and its runtime update
// worker) and of the ahead-of-time cache creation.
#pragma once

#include <memory>

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::startup {

// Fills the Java slot, hands the service to the Java commands and spawns the update worker
// on the async runtime (when one runs).
void start_java_service(const std::shared_ptr<state::AppState>& state);

// Spawns the first ahead-of-time cache creation, ninety seconds after start-up.
void start_aot_creation(const std::shared_ptr<state::AppState>& state);

}  // namespace zorvanta_launcher_lib::startup

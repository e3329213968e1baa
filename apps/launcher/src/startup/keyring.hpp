// The keyring at start-up: the state begins with its secret store unchosen and this picks it
// once the desktop keyring has been probed, away from the window's path.
#pragma once

#include <memory>
#include <string>

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::startup::keyring {

// Probes the desktop keyring on the runtime's blocking pool (its own thread when no runtime
// is installed) and hands the state the keyring store under `service`, or session-only
// secrets with one warning. Returns at once.
void choose_secret_store(std::shared_ptr<state::AppState> state, std::string service);

}  // namespace zorvanta_launcher_lib::startup::keyring

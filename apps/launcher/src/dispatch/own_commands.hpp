// The commands the dispatcher answers itself: ending or closing a running game, the local DIZ
// account's console and settings, a forced content check and withdrawing cloud DIZ watches.
// Their bodies have the generated signatures; this header holds what they share with start-up.
#pragma once

#include <memory>

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::content {

// Asks for a check of the signed content. Without `force`, a request less than 300 seconds
// after the last one does nothing; a check already running is never started twice.
void request_content_check(const std::shared_ptr<state::AppState>& state, bool force);

}  // namespace zorvanta_launcher_lib::commands::content

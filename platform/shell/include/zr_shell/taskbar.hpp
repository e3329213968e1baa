// The taskbar entry's progress and urgency, as docks read them from the session bus's
// launcher-entry interface (an "Update" signal naming the application's desktop id).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zr_shell {

struct LauncherEntryState {
    double progress = 0.0;  // 0 to 1
    bool progress_visible = false;
    bool urgent = false;
    bool operator==(const LauncherEntryState&) const = default;
};

// The page's progress value, {"status": "none"|"normal"|"indeterminate"|"paused"|"error",
// "progress": 0 to 100}, as the entry shows it; none for a value that is not one.
std::optional<LauncherEntryState> launcher_entry_state(std::string_view value_json);

// "application://<identifier>.desktop", the entry the docks know the launcher by.
std::string launcher_entry_uri(std::string_view identifier);

// Sends the state on the session bus; false when there is no session bus.
bool send_launcher_entry(std::string_view identifier, const LauncherEntryState& state);

}  // namespace zr_shell

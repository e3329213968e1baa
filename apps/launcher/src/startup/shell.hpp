// The main window's behaviour: whether it shows at start, how it is sized, and what closing
// it or leaving for the game does (quit, stay in the tray, or finish the running work in the
// tray and then quit).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::shell {

// What is running: a game (or a launch being prepared), DIZ sessions, or other work (jobs,
// a voice room).
struct Activity {
    bool game = false;
    bool diz = false;
    bool work = false;
    bool operator==(const Activity&) const = default;
};

// The activity of the state's services; all false without a state.
Activity jobs_running(state::AppState* state);

enum class CloseAction { Quit, Tray, Diz, Finish };
std::string_view to_string(CloseAction action);

// Closing the main window: DIZ keeps it for DIZ; the close choice or a game keeps it in the
// tray; nothing running quits; else finish the work first.
CloseAction close_action(const Activity& activity, bool close_choice);
// The game came on screen: DIZ keeps it; nothing running quits; else finish; a world open to
// friends or a voice room keeps it in the tray.
CloseAction leave_action(const Activity& activity, bool world_open, bool in_voice);
// The "window-closed" payload for an action that hides the window: {"hint":"tray"|"diz"|null}.
std::string window_closed_payload(CloseAction action);

// The page's close choice (true keeps the launcher in the tray on close).
void set_close_choice(bool choice);
bool close_choice();
// Reads {"choice": bool}; none for anything else.
std::optional<bool> read_close_choice(std::string_view payload);

// Makes the main window show at start even when started hidden.
void set_show_at_start();
bool show_at_start();
// "--minimized" among the arguments and no show-at-start override.
bool starts_hidden(const std::vector<std::string>& arguments);

// Quit generations: at most one quit watcher may act.
std::uint64_t begin_quit_watch();
// Cancels a pending quit watcher (the window was brought forward).
void cancel_quit_watch();
// Clears the active generation when it is still `generation`; true when it was.
bool end_quit_watch(std::uint64_t generation);
bool quit_watch_active(std::uint64_t generation);
// A quit waits for the running work to end (the main window was closed).
bool quit_pending();

// One tick of the quit watcher; the caller sleeps a second between ticks.
class QuitWatch {
public:
    enum class Step { Continue, Stay, Quit, Replaced };
    QuitWatch(std::uint64_t generation, bool for_game_on_screen) : generation_(generation), for_game_(for_game_on_screen) {}
    Step tick(bool window_visible, const Activity& activity, std::chrono::steady_clock::time_point now);
    std::uint64_t generation() const { return generation_; }

private:
    std::uint64_t generation_;
    bool for_game_;
    std::optional<std::chrono::steady_clock::time_point> idle_since_;
};

// The main window's saved state in the window-state file.
struct SavedSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool maximized = false;
};
// The "main" entry of the window-state file's JSON text; none when it is not JSON.
std::optional<SavedSize> read_saved_main(std::string_view window_state_json);

enum class Sizing { LeaveMaximized, ApplySaved, FirstStart };
Sizing decide_sizing(const std::optional<SavedSize>& saved);

// The first-start size in physical pixels for a monitor of this physical size and scale;
// none gives 1200 x 712 at scale 1.
std::pair<std::uint32_t, std::uint32_t> first_start_physical(std::optional<std::pair<double, double>> physical, double scale);

}  // namespace zorvanta_launcher_lib::shell

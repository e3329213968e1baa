// The main window through the shell: bringing it forward, sizing it at start, closing it,
// leaving for the game and quitting when the running work is done.
#pragma once

#include <string>
#include <vector>

namespace zr_shell {
class App;
class Window;
struct WindowEvent;
}  // namespace zr_shell

namespace zorvanta_launcher_lib::shell {

// Cancels a pending quit and un-minimises, shows and focuses "main" (main thread).
void focus_main_window(zr_shell::App& app);
// Requests the inner size twice, reads it back and logs both.
void apply_window_size(zr_shell::Window& window, std::uint32_t width, std::uint32_t height);
// The saved size from the window-state file, or the first-start size for the screen.
void size_main_window(zr_shell::App& app);
// Visible and not minimised (main thread).
bool main_window_visible(zr_shell::App& app);
// The game came on screen: hide and quit, stay in the tray, or finish the work first.
void leave_for_game(zr_shell::App& app);
// The shell's window-event handler: a close of "main" hides it and decides what follows.
void on_window_event(zr_shell::Window& window, zr_shell::WindowEvent& event);
// Starts the quit watcher (one tick a second on the async runtime).
void start_quit_watcher(zr_shell::App& app, bool for_game_on_screen);
// The orderly quit: 1 when leaving for a game, 0 otherwise.
void orderly_quit(zr_shell::App& app, int flag);
// A second start handed its arguments over (its own path first): a single link of the
// launcher's scheme goes to the deep-link listener, and the main window comes forward.
void on_second_instance(zr_shell::App& app, const std::vector<std::string>& arguments);
// After 4 s, shows "main" when it is still hidden.
void show_window_later(zr_shell::App& app);

// Rebuilds the tray menu from the language, play, voice and share state (any thread; the
// work is carried to the main thread). Called when one of them changes.
void rebuild_tray(zr_shell::App& app);

// The process's arguments, kept by the entry.
void set_process_arguments(std::vector<std::string> arguments);
const std::vector<std::string>& process_arguments();

}  // namespace zorvanta_launcher_lib::shell

namespace zorvanta_launcher_lib::commands::updates {
// Saves size, position and maximised state of every window before an update restart.
void save_window_state(zr_shell::App& app);
}  // namespace zorvanta_launcher_lib::commands::updates

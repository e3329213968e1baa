// The tray menu: its items in the UI language, following play, voice and sharing state.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/app_state.hpp"
#include "zr_data/identity.hpp"
#include "zr_lang/lang.hpp"
#include "zr_api/types/zr_voice.view.hpp"

namespace zorvanta_launcher_lib::tray {

struct TrayState {
    zr_lang::Lang lang = zr_lang::Lang::Tr;
    bool in_game = false;
    std::optional<state::VoiceRoomView> voice;
    bool sharing = false;
};

struct MenuItem {
    std::string id;  // empty for a separator
    std::string label;
    bool enabled = true;
    bool separator() const { return id.empty(); }
    bool operator==(const MenuItem&) const = default;
};

// Open, Play, DIZ Accounts, —, [Mute/Unmute, [Stop Sharing], Leave, —,] Quit.
std::vector<MenuItem> menu_items(const TrayState& state);

// "Zorvanta Launcher", or "Zorvanta Launcher (debug <instance>)".
std::string tooltip(const zr_data::LauncherIdentity& identity);

// The in-game flag the page sets for the selected account.
void set_in_game(bool in_game);
bool in_game();

// The tray state now: the current language, the in-game flag and the voice slot.
TrayState current_state(state::AppState* app);

// What the quit item asks while a world is open to friends.
struct QuitQuestion {
    std::string title, text, confirm, cancel;
};
QuitQuestion quit_question(zr_lang::Lang lang);

// What choosing a menu item does, through the shell.
struct Actions {
    std::function<void()> focus_main_window;
    std::function<void(std::string_view event, std::string json)> emit;
    std::function<bool()> world_open;
    // Shows the question; calls back with true when the player confirms.
    std::function<void(const QuitQuestion&, std::function<void(bool)>)> ask;
    std::function<void()> quit;
};
void on_menu_item(std::string_view id, state::AppState* app, const Actions& actions);

}  // namespace zorvanta_launcher_lib::tray

#include "startup/tray.hpp"

namespace zorvanta_launcher_lib::tray {
namespace {

std::atomic<bool> in_game_value{false};

std::string pick(zr_lang::Lang lang, std::string_view english, std::string_view turkish) {
    return std::string(lang == zr_lang::Lang::En ? english : turkish);
}

}  // namespace

std::vector<MenuItem> menu_items(const TrayState& state) {
    auto lang = state.lang;
    std::vector<MenuItem> items;
    items.push_back({"open", pick(lang, "Open Zorvanta Launcher", "Zorvanta Launcher'ı Aç"), true});
    items.push_back({"play", state.in_game ? pick(lang, "Playing", "Oyunda") : pick(lang, "Play", "Oyna"), !state.in_game});
    items.push_back({"diz", pick(lang, "DIZ Accounts", "DIZ Hesapları"), true});
    items.push_back({});
    if (state.voice) {
        items.push_back({"voice-mute", state.voice->muted ? pick(lang, "Unmute", "Mikrofonu Aç") : pick(lang, "Mute", "Mikrofonu Kapat"), true});
        if (state.sharing) items.push_back({"share-stop", pick(lang, "Stop Sharing", "Paylaşımı Durdur"), true});
        items.push_back({"voice-leave", pick(lang, "Leave", "Ayrıl"), true});
        items.push_back({});
    }
    items.push_back({"quit", pick(lang, "Quit", "Çıkış"), true});
    return items;
}

std::string tooltip(const zr_data::LauncherIdentity& identity) { return identity.window_title("Zorvanta Launcher"); }

void set_in_game(bool value) { in_game_value = value; }
bool in_game() { return in_game_value; }

TrayState current_state(state::AppState* app) {
    TrayState state;
    state.lang = zr_lang::current();
    state.in_game = in_game();
    if (app != nullptr && app->voice) {
        state.voice = app->voice->room();
        state.sharing = app->voice->sharing();
    }
    return state;
}

QuitQuestion quit_question(zr_lang::Lang lang) {
    return {"Zorvanta Launcher", pick(lang, "Your world is open. Your friends will drop if you quit.", "Dünyan açık. Çıkarsan arkadaşların düşer."),
            pick(lang, "Quit", "Çık"), pick(lang, "Cancel", "Vazgeç")};
}

void on_menu_item(std::string_view id, state::AppState* app, const Actions& actions) {
    auto forward = [&] {
        if (actions.focus_main_window) actions.focus_main_window();
    };
    if (id == "open") {
        forward();
    } else if (id == "play" || id == "diz") {
        forward();
        if (actions.emit) actions.emit("deep-link", id == "play" ? R"({"kind":"play"})" : R"({"kind":"diz"})");
    } else if (id == "quit") {
        if (actions.world_open && actions.world_open() && actions.ask) {
            auto quit = actions.quit;
            actions.ask(quit_question(zr_lang::current()), [quit](bool confirmed) {
                if (confirmed && quit) quit();
            });
        } else if (actions.quit) {
            actions.quit();
        }
    } else if (app != nullptr && app->voice) {
        if (id == "voice-mute") {
            auto room = app->voice->room();
            app->voice->set_muted(!(room && room->muted));
        } else if (id == "voice-leave") {
            app->voice->leave();
        } else if (id == "share-stop") {
            app->voice->stop_share();
        }
    }
}

}  // namespace zorvanta_launcher_lib::tray

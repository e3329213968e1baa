#include "startup/window.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

#include "commands/launch/adopted.hpp"
#include "startup/identity.hpp"
#include "startup/plugins.hpp"
#include "startup/shell.hpp"
#include "startup/tray.hpp"
#include "state/app_state.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"
#include "zr_shell/app.hpp"
#include "zr_shell/plugins/tray.hpp"
#include "zr_shell/plugins/window_state.hpp"

namespace zorvanta_launcher_lib::shell {
namespace fs = std::filesystem;
namespace {

constexpr const char* target = "zorvanta_launcher_lib::shell";
std::vector<std::string> arguments_value;

std::string activity_text(const Activity& activity) {
    return fmt::format("game={} diz={} work={}", activity.game, activity.diz, activity.work);
}

state::AppState* app_state(zr_shell::App& app) { return app.state<state::AppState>().get(); }

std::optional<std::string> read_text(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The window-state file: a plain name lives in the shell's configuration folder.
std::optional<fs::path> window_state_path(zr_shell::App& app) {
    auto file = plugins::window_state_file();
    if (file.is_absolute()) return file;
    auto config = zr_data::config_home();
    if (!config) return std::nullopt;
    return *config / app.identity().identifier / file;
}

}  // namespace

void set_process_arguments(std::vector<std::string> arguments) { arguments_value = std::move(arguments); }
const std::vector<std::string>& process_arguments() { return arguments_value; }

void focus_main_window(zr_shell::App& app) {
    cancel_quit_watch();
    if (auto window = app.window("main")) {
        window->unminimize();
        window->show();
        window->set_focus();
    }
}

void apply_window_size(zr_shell::Window& window, std::uint32_t width, std::uint32_t height) {
    window.set_inner_size({width, height});
    window.set_inner_size({width, height});
    auto inner = window.inner_size();
    ZR_DEBUG(target, "window inner size set", {"target", fmt::format("{}x{}", width, height)},
             {"inner", fmt::format("{}x{}", inner.width, inner.height)});
}

void size_main_window(zr_shell::App& app) {
    auto window = app.window("main");
    if (!window) return;
    std::optional<SavedSize> saved;
    if (auto path = window_state_path(app))
        if (auto text = read_text(*path)) saved = read_saved_main(*text);
    switch (decide_sizing(saved)) {
        case Sizing::LeaveMaximized: return;
        case Sizing::ApplySaved: apply_window_size(*window, saved->width, saved->height); return;
        case Sizing::FirstStart: break;
    }
    auto monitor = window->current_monitor();
    if (!monitor) monitor = zr_shell::primary_monitor();
    std::optional<std::pair<double, double>> physical;
    double scale = 1.0;
    if (monitor) {
        physical = std::make_pair(static_cast<double>(monitor->size.width), static_cast<double>(monitor->size.height));
        scale = monitor->scale_factor;
    }
    auto [width, height] = first_start_physical(physical, scale);
    apply_window_size(*window, width, height);
    window->center();
    double used_scale = scale > 0 ? scale : 1.0;
    ZR_INFO(target, "first start: window sized for this screen", {"width", static_cast<std::uint64_t>(width / used_scale)},
            {"height", static_cast<std::uint64_t>(height / used_scale)});
}

bool main_window_visible(zr_shell::App& app) {
    auto window = app.window("main");
    return window && window->is_visible() && !window->is_minimized();
}

void orderly_quit(zr_shell::App& app, int flag) {
    ZR_INFO(target, "quitting", {"flag", flag});
    // Games play on after the launcher; the next start follows them again from this note.
    if (auto state = app.state<state::AppState>()) commands::launch::leave_running_games_note(*state);
    app.exit(0);
}

void start_quit_watcher(zr_shell::App& app, bool for_game_on_screen) {
    auto generation = begin_quit_watch();
    auto shared = app.shared_from_this();
    auto runtime = zr_rt::current();
    if (!runtime) return;
    zr_rt::spawn(runtime->executor(), [](std::shared_ptr<zr_shell::App> app, QuitWatch watch) -> boost::asio::awaitable<void> {
        while (true) {
            co_await zr_rt::sleep_for(std::chrono::seconds(1));
            bool visible = false;
            app->run_on_main_and_wait([&] {
                auto window = app->window("main");
                visible = window && window->is_visible();
            });
            auto step = watch.tick(visible, jobs_running(app->state<state::AppState>().get()), std::chrono::steady_clock::now());
            switch (step) {
                case QuitWatch::Step::Continue: continue;
                case QuitWatch::Step::Replaced: co_return;
                case QuitWatch::Step::Stay:
                    ZR_INFO(target, "the launcher stays: the window came back or a game started");
                    co_return;
                case QuitWatch::Step::Quit:
                    ZR_INFO(target, "the jobs are done: quitting as the closed window asked");
                    orderly_quit(*app, 0);
                    co_return;
            }
        }
    }(shared, QuitWatch(generation, for_game_on_screen)), "quit watcher");
}

void leave_for_game(zr_shell::App& app) {
    auto* state = app_state(app);
    auto activity = jobs_running(state);
    bool world_open = state && state->worlds && state->worlds->world_open();
    bool in_voice = state && state->voice && state->voice->room().has_value();
    auto action = leave_action(activity, world_open, in_voice);
    ZR_INFO(target, "the game is on screen: the launcher leaves", {"action", std::string(to_string(action))},
            {"activity", activity_text(activity)});
    auto window = app.window("main");
    if (!window) {
        if (action == CloseAction::Quit) orderly_quit(app, 1);
        return;
    }
    window->hide();
    if (action == CloseAction::Quit) {
        orderly_quit(app, 1);
        return;
    }
    app.emit("window-closed", window_closed_payload(action));
    if (action == CloseAction::Finish) start_quit_watcher(app, true);
}

void on_window_event(zr_shell::Window& window, zr_shell::WindowEvent& event) {
    if (event.kind != zr_shell::WindowEventKind::CloseRequested || window.label() != "main") return;
    auto app = zr_shell::App::current();
    if (!app) return;
    event.prevent_close();
    auto activity = jobs_running(app_state(*app));
    auto action = close_action(activity, close_choice());
    ZR_INFO(target, "window closed", {"action", std::string(to_string(action))}, {"choice", close_choice()},
            {"activity", activity_text(activity)});
    window.hide();
    if (action == CloseAction::Quit) {
        orderly_quit(*app, 0);
        return;
    }
    app->emit("window-closed", window_closed_payload(action));
    if (action == CloseAction::Finish) start_quit_watcher(*app, false);
}

void on_second_instance(zr_shell::App& app, const std::vector<std::string>& arguments) {
    if (auto link = plugins::handed_over_link(arguments, {"zorvanta"}))
        app.emit("deep-link://new-url", nlohmann::json::array({*link}).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    focus_main_window(app);
}

void show_window_later(zr_shell::App& app) {
    auto runtime = zr_rt::current();
    if (!runtime) return;
    zr_rt::spawn(runtime->executor(), [](std::shared_ptr<zr_shell::App> app) -> boost::asio::awaitable<void> {
        co_await zr_rt::sleep_for(std::chrono::seconds(4));
        app->run_on_main([app] {
            auto window = app->window("main");
            if (!window || window->is_visible()) return;
            // The page shows its window after its first frame; reaching this means it did not.
            ZR_WARN("zorvanta_launcher_lib::shell", "the page did not show its window; shown late");
            window->show();
        });
    }(app.shared_from_this()), "late show");
}

void rebuild_tray(zr_shell::App& app) {
    auto shared = app.shared_from_this();
    app.run_on_main([shared] {
        auto icon = shared->state<zr_shell::plugins::Tray>();
        if (!icon) {
            ZR_DEBUG("zorvanta_launcher_lib::tray", "tray menu not rebuilt", {"error", "no tray"});
            return;
        }
        std::vector<zr_shell::plugins::TrayItem> menu;
        std::string labels;
        for (const auto& item : tray::menu_items(tray::current_state(shared->state<state::AppState>().get()))) {
            menu.push_back({item.id, item.label, item.enabled});
            labels += (labels.empty() ? "" : " | ") + (item.separator() ? std::string("-") : item.label);
        }
        icon->set_menu(std::move(menu));
        icon->set_tooltip(tray::tooltip(identity::current()));
        ZR_DEBUG("zorvanta_launcher_lib::tray", "tray menu rebuilt", {"items", labels});
    });
}

}  // namespace zorvanta_launcher_lib::shell

namespace zorvanta_launcher_lib::commands::updates {

void save_window_state(zr_shell::App& app) {
    auto keeper = app.state<zr_shell::plugins::WindowStateKeeper>();
    bool saved = false;
    if (keeper) {
        app.run_on_main_and_wait([&] {
            saved = keeper->save(app, zr_shell::plugins::kStateSize | zr_shell::plugins::kStatePosition | zr_shell::plugins::kStateMaximized);
        });
    }
    if (!saved)
        ZR_WARN("zorvanta_launcher_lib::commands::updates", "window state not saved before the update",
                {"error", keeper ? "the window-state file could not be written" : "no window-state keeper"});
}

}  // namespace zorvanta_launcher_lib::commands::updates

#include <nlohmann/json.hpp>

#include "commands/cleanup/round.hpp"
#include "commands/data/move.hpp"
#include "prepare/pacing.hpp"
#include "commands/launch/adopted.hpp"
#include "prepare/prepare.hpp"
#include "prepare/worker.hpp"
#include "startup/deep_link.hpp"
#include "startup/identity.hpp"
#include "commands/versions/switch.hpp"
#include "startup/java.hpp"
#include "zr_rt/runtime.hpp"
#include "startup/keyring.hpp"
#include "startup/run.hpp"
#include "startup/setup_support.hpp"
#include "startup/shell.hpp"
#include "startup/tray.hpp"
#include "startup/window.hpp"
#include "state/app_state.hpp"
#include "zr_data/restart.hpp"
#include "zr_lang/lang.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_shell/app.hpp"
#include "zr_shell/plugins/deep_link.hpp"
#include "zr_shell/plugins/notify.hpp"
#include "zr_shell/plugins/tray.hpp"

namespace zorvanta_launcher_lib {

namespace webview_rest {
// Whether the page has work under way (it then keeps running while hidden).
struct PageDuties {
    std::atomic<bool> busy{false};
};
}  // namespace webview_rest

std::optional<std::string> setup(zr_shell::App& app) {
    // 1. Typed events: entered by `run` from the typed registry just before this step.

    // 2. Managed application state.
    auto data = data_dir();
    // A job starting or ending changes what holds the cleanup back; the page asks for the
    // new status itself, so the event carries nothing.
    auto jobs_changed = [] { commands::cleanup::emit_status_changed(); };
    auto built = state::AppState::create(data, {version_text(), {}, jobs_changed, state::SecretChoice::Later});
    if (!built) return built.error();
    auto state = *built;
    startup::keyring::choose_secret_store(state, identity::current().keychain_service);

    // 3. Version text (kept by version_text); the telemetry ledger joins with its service.
    // 4. The page may load cached pictures.
    app.allow_asset_directory(data / "cache", true);
    // 5. Manage.
    app.manage(state);

    // 6. Games the last run left running: followed again, or their session counted.
    if (auto runtime = zr_rt::current()) zr_rt::block_on(*runtime, commands::launch::adopt_detached(state));
    // 7. An earlier move of the data folder left its old folder behind: delete it once it is
    // safe, a little after start.
    if (auto pointer = pointer_path(identity::current().identifier); pointer && zr_rt::current()) {
        std::error_code error;
        if (std::filesystem::is_regular_file(*pointer, error))
            zr_rt::spawn(zr_rt::current()->executor(),
                         commands::data::finish_move_at_start(*pointer, data, default_data_dir(), std::chrono::seconds(30)),
                         "finish the data folder move");
    }

    // 8. The start link, then links arriving while the launcher runs.
    if (auto links = app.state<zr_shell::plugins::DeepLinks>()) deep_link::remember_start_link(links->current());
    else deep_link::remember_start_link(shell::process_arguments());
    app.listen("deep-link://new-url", [&app](const std::string& payload) {
        deep_link::Delivery delivery;
        auto state = app.state<state::AppState>();
        if (state && state->social) {
            auto social = state->social;
            delivery.social_sign_in = [social](std::string_view url) { return social->take_sign_in_link(url); };
        }
        delivery.bring_forward = [&app] { shell::focus_main_window(app); };
        delivery.emit = [&app](std::string_view event, std::string json) {
            ZR_DEBUG("zorvanta_launcher_lib", "a link reached the page", {"link", json});
            app.emit(event, std::move(json));
        };
        deep_link::on_new_urls(payload, delivery);
    });

    // 9. Close choice.
    app.listen("close-choice", [](const std::string& payload) {
        if (auto choice = shell::read_close_choice(payload)) shell::set_close_choice(*choice);
    });

    // 10. Tray: the icon with its menu in the UI language (an inert one without a tray host).
    {
        auto items = tray::menu_items(tray::current_state(state.get()));
        std::vector<zr_shell::plugins::TrayItem> menu;
        std::string labels;
        for (const auto& item : items) {
            menu.push_back({item.id, item.label, item.enabled});
            labels += (labels.empty() ? "" : " | ") + (item.separator() ? std::string("-") : item.label);
        }
        auto on_menu = [&app](const std::string& id) {
            tray::Actions actions;
            actions.focus_main_window = [&app] { shell::focus_main_window(app); };
            actions.emit = [&app](std::string_view event, std::string json) { app.emit(event, std::move(json)); };
            actions.world_open = [&app] {
                auto state = app.state<state::AppState>();
                return state && state->worlds && state->worlds->world_open();
            };
            actions.ask = [&app](const tray::QuitQuestion& question, std::function<void(bool)> reply) {
                zr_shell::plugins::MessageRequest request;
                request.title = question.title;
                request.message = question.text;
                request.kind = zr_shell::plugins::MessageKind::Warning;
                request.buttons = zr_shell::plugins::MessageButtons::OkCancel;
                request.ok_label = question.confirm;
                request.cancel_label = question.cancel;
                auto window = app.window("main");
                zr_shell::plugins::message_dialog(window.get(), request, std::move(reply));
            };
            actions.quit = [&app] { shell::orderly_quit(app, 0); };
            tray::on_menu_item(id, app.state<state::AppState>().get(), actions);
        };
        auto icon = zr_shell::plugins::Tray::create(app, "main", app.window_icon(), tray::tooltip(identity::current()), std::move(menu),
                                                    on_menu, [&app] { shell::focus_main_window(app); });
        if (!icon) return std::string("the tray icon could not be built");
        app.manage(icon);
        ZR_DEBUG("zorvanta_launcher_lib::tray", "tray menu built", {"items", labels}, {"tooltip", tray::tooltip(identity::current())},
                 {"host", icon->available()});
    }

    // 11. Main window size.
    shell::size_main_window(app);

    // 12. Page duties.
    ZR_DEBUG("zorvanta_launcher_lib::webview_rest", "webview rest", {"steps", "hide=true low=true suspend=true"});
    auto duties = std::make_shared<webview_rest::PageDuties>();
    app.manage(duties);
    app.listen("page-duties", [duties](const std::string& payload) {
        try {
            auto document = nlohmann::json::parse(payload);
            if (document.is_object() && document.contains("busy") && document["busy"].is_boolean()) duties->busy = document["busy"].get<bool>();
        } catch (const std::exception&) {
        }
    });

    // 13. Update restart.
    std::vector<std::string> diz_names;
    if (auto note = zr_data::restart::read_note(data / zr_data::restart::note_file_name)) {
        auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        auto plan = commands::updates::plan_restart(*note, now, version_text());
        if (plan.show_window) shell::set_show_at_start();
        commands::updates::keep_restart_info(plan.info);
        diz_names = std::move(plan.diz_accounts);
    }

    // 14. DIZ auto-start.
    if (state->diz) {
        if (state->content) state->content->apply_cached_index();
        state->diz->autostart(std::move(diz_names));
    }

    // 15. Maintenance: the version-switch completion, the cleanup rounds, then the Java runtime
    // updates.
    if (auto runtime = zr_rt::current()) {
        zr_rt::spawn(runtime->executor(), commands::versions::finish_pending_switch(state), "version switch completion");
        zr_rt::spawn(runtime->executor(), commands::cleanup::daily_loop(state), "cleanup rounds");
    }
    startup::start_java_service(state);

    // 16. Background preparation; the ahead-of-time cache task.
    startup::start_aot_creation(state);
    auto prepare_state = std::make_shared<prepare::Prepare>();
    prepare_state->settings = prepare::read_prepare(data / "prepare.json");
    app.manage(prepare_state);
    ZR_DEBUG("zorvanta_launcher_lib::prepare", "background preparation watches the system", {"network", false}, {"power", false});

    // 17. Content changes join with the background downloads; the first pass is due 45 s on.
    std::weak_ptr<zr_shell::App> weak_app = app.shared_from_this();
    app.listen("content-changed", [weak_app](const std::string&) {
        if (auto shell = weak_app.lock()) prepare::on_content_changed(*shell);
    });
    prepare::nudge(app, zr_net::background::Nudge::Startup);
    if (auto runtime = zr_rt::current())
        zr_rt::spawn(runtime->executor(), prepare::run_worker(prepare_state, state), "background preparation");

    // 18. The late show of the main window.
    if (!shell::starts_hidden(shell::process_arguments())) shell::show_window_later(app);
    return std::nullopt;
}

}  // namespace zorvanta_launcher_lib

#include "startup/run.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "catalogue/catalogue.hpp"
#include "context/context.hpp"
#include "context/settings.hpp"
#include "dispatch/dispatcher.hpp"
#include "dispatch/guard.hpp"
#include "error/cmd_error.hpp"
#include "startup/commands.hpp"
#include "startup/events.hpp"
#include "startup/identity.hpp"
#include "startup/logging.hpp"
#include "startup/plugins.hpp"
#include "startup/reset.hpp"
#include "startup/shell.hpp"
#include "startup/window.hpp"
#include "state/app_state.hpp"
#include "zr_lang/lang.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_shell/app.hpp"
#include "zr_shell/plugins/autostart.hpp"
#include "zr_shell/plugins/deep_link.hpp"
#include "zr_shell/plugins/desktop.hpp"
#include "zr_shell/plugins/notify.hpp"
#include "zr_shell/plugins/single_instance.hpp"
#include "zr_shell/plugins/window_state.hpp"
#include "zr_shell/runtime.hpp"

namespace zorvanta_launcher_lib {
const char* package_version();

namespace {

std::chrono::steady_clock::time_point start_instant;
std::mutex version_mutex;
std::string version_value;

[[noreturn]] void fatal(const std::string& text) {
    ZR_ERROR("zorvanta_launcher_lib", "fatal start-up error", {"error", text});
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    std::exit(101);
}

std::string working_folder() {
    std::error_code error;
    auto folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

// Shows a notification through the plug-in on the main thread; its answer comes back there.
startup::Notifier notifier_over(std::shared_ptr<zr_shell::App> app, std::shared_ptr<zr_shell::plugins::Notifications> notifications) {
    return [app, notifications](const std::string& title, const std::optional<std::string>& body, std::function<void(bool)> answer) {
        app->run_on_main([notifications, answer = std::move(answer), title, body] {
            notifications->show({title, body.value_or(""), 0, false},
                                [answer](std::optional<std::uint32_t> id) { answer(id.has_value()); });
        });
    };
}

}  // namespace

std::chrono::steady_clock::time_point process_start() { return start_instant; }

std::string version_text() {
    std::lock_guard lock(version_mutex);
    return version_value.empty() ? std::string(package_version()) : version_value;
}

void set_version_text(std::string version) {
    std::lock_guard lock(version_mutex);
    version_value = std::move(version);
}

void run(std::vector<std::string> arguments) {
    // 0. Start instant.
    start_instant = std::chrono::steady_clock::now();
    shell::set_process_arguments(arguments);

    // 1. Async runtime.
    auto runtime = zr_rt::Runtime::create({});
    if (!runtime) fatal("the async runtime starts: " + runtime.error());
    zr_rt::install(*runtime);
    zr_shell::set_runtime_executor((*runtime)->executor());

    // 2. Debug isolation.
    const auto& me = identity::current();
    if (me.instance) check_isolation();

    // 3. Pending reset, before any log file is open. The data folder is made private when
    // it is new: it holds account names and paths.
    state::create_data_folder(data_dir());
    reset::DesktopKeychain keychain(me.keychain_service);
    auto reset_result = reset::carry_out(data_dir(), keychain, static_cast<std::uint32_t>(::getpid()));

    // 4, 5. Logging and the log bridge.
    logging::install(data_dir());
    // 6. Panic reporting.
    logging::install_panic_hook();
    ZR_INFO("zorvanta_launcher_lib", "the launcher starts", {"data", data_dir()});

    // 7. Reset outcome.
    reset::log_outcome(reset_result);
    if (reset_result.outcome) shell::set_show_at_start();

    // 8. Typed registry: the event types, then the command catalogue in the same registry; kept
    // until the setup step ends. The command handler is the guard around the dispatcher of the
    // launcher's command table (the page-road tests call through the same handler).
    auto typed_registry = std::make_shared<catalogue::TypedRegistry>(catalogue::build_typed_registry());
    auto invoke_handler = dispatch::make_invoke_handler((*runtime)->executor());

    // 9. UI language.
    auto system = zr_lang::system_locale();
    auto pick = zr_lang::read_pick(data_dir() / "language");
    zr_lang::set_current(zr_lang::resolve(pick, system));
    error::set_language_probe([] { return zr_lang::current() == zr_lang::Lang::En; });
    ZR_INFO("zorvanta_launcher_lib", "interface language", {"language", std::string(zr_lang::to_string(zr_lang::current()))});

    // 10 (first plug-in). One launcher per user: a second start hands its arguments over
    // and ends here.
    auto claim = zr_shell::plugins::SingleInstance::claim(me.identifier, arguments, working_folder());
    if (claim.outcome == zr_shell::plugins::SingleInstance::Outcome::HandedOver) {
        ZR_INFO("zorvanta_launcher_lib", "handed over to the running launcher");
        std::exit(0);
    }
    if (claim.outcome == zr_shell::plugins::SingleInstance::Outcome::Failed)
        ZR_WARN("zorvanta_launcher_lib", "single instance guard unavailable", {"error", claim.error});

    // 13. The generated context, on its own 8 MiB thread.
    const auto* table = page::stored_asset_table();
    auto context = context::build_context_on_thread(table ? zr_shell::StoredAssets(table) : zr_shell::StoredAssets());
    if (!context) {
        std::fprintf(stderr, "%s\n", context::to_string(context.error()).c_str());
        std::exit(101);
    }
    auto setup_values = context->shell_setup();
    set_version_text(setup_values.identity.version);
    // 14. Debug identity in the context.
    if (me.instance) {
        setup_values.identity.identifier = me.identifier;
        for (auto& window : setup_values.settings.windows) window.title = me.window_title(window.title);
        ZR_INFO("zorvanta_launcher_lib::identity", "debug launcher runs isolated from the installed one", {"identifier", me.identifier},
                {"data", data_dir()});
    }
    // 15. Build.
    std::string error;
    auto app = zr_shell::App::create(std::move(setup_values), &error);
    if (!app) fatal("error while running Zorvanta Launcher: " + error);

    // 10. Plug-ins in their order.
    auto links = std::make_shared<zr_shell::plugins::DeepLinks>(std::vector<std::string>{std::string(context::kLinkScheme)});
    links->set_start_arguments(arguments);
    if (claim.guard) {
        claim.guard->serve(*app, [app = app.get(), links](const zr_shell::plugins::HandOver& hand_over) {
            links->hand_over(*app, hand_over.args);
            shell::focus_main_window(*app);
        });
    }
    auto window_state = std::make_shared<zr_shell::plugins::WindowStateKeeper>(
        plugins::window_state_file(), zr_shell::plugins::app_paths(app->identity().identifier).config,
        zr_shell::plugins::kStateSize | zr_shell::plugins::kStatePosition | zr_shell::plugins::kStateMaximized,
        std::set<std::string>{"voice"});
    window_state->attach(*app);
    app->manage(window_state);
    std::error_code exe_error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", exe_error);
    zr_shell::plugins::Autostart autostart(plugins::autostart_name(me).value_or(app->identity().name), {"--minimized"}, executable);
    autostart.attach(*app);
    app->set_window_event_handler(shell::on_window_event);
    if (reset_result.outcome) app->add_init_script("zr-reset", plugins::reset_script(reset_result.outcome->at_ms));
    app->add_init_script("zr-language", plugins::language_script(system));
    app->manage(links);
    zr_shell::plugins::Opener().attach(*app);
    zr_shell::plugins::attach_dialogs(*app);
    auto notifications = std::make_shared<zr_shell::plugins::Notifications>(app->identity().name);
    notifications->attach(*app);
    startup::set_notifier(notifier_over(app, notifications));
    zr_shell::plugins::attach_desktop_groups(*app);

    // 11. Command handler.
    app->set_invoke_handler(std::move(invoke_handler));

    // 12, 16. Setup step and event loop.
    int code = app->run([typed_registry](zr_shell::App& running) mutable -> std::optional<std::string> {
        enter_typed_events(running, *typed_registry);
        if (auto failed = setup(running)) fatal("Failed to setup app: " + *failed);
        typed_registry.reset();  // the catalogue and the type registry go with the setup step
        return std::nullopt;
    });
    std::exit(code);
}

}  // namespace zorvanta_launcher_lib

#include "startup/run.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "dispatch/dispatcher.hpp"
#include "dispatch/guard.hpp"
#include "error/cmd_error.hpp"
#include "startup/commands.hpp"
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
#include "zr_shell/runtime.hpp"


namespace zorvanta_launcher_lib {
const char* package_version();

namespace {

std::chrono::steady_clock::time_point start_instant;

[[noreturn]] void fatal(const std::string& text) {
    ZR_ERROR("zorvanta_launcher_lib", "fatal start-up error", {"error", text});
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    std::exit(101);
}

// Builds the generated context on a thread of its own with an 8 MiB stack.
zr_shell::AppSetup context_on_big_stack() {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024);
    struct Slot {
        std::optional<zr_shell::AppSetup> setup;
        std::string error;
    } slot;
    pthread_t thread;
    auto body = [](void* raw) -> void* {
        auto* slot = static_cast<Slot*>(raw);
        try {
            slot->setup = generated_context();
        } catch (const std::exception& failure) {
            slot->error = failure.what();
        }
        return nullptr;
    };
    if (pthread_create(&thread, &attributes, body, &slot) != 0) fatal("unable to create thread with 8MiB stack");
    pthread_attr_destroy(&attributes);
    pthread_join(thread, nullptr);
    if (!slot.setup) {
        std::fprintf(stderr, "the generated application context failed during its creation: %s\n", slot.error.c_str());
        std::exit(101);
    }
    return std::move(*slot.setup);
}

}  // namespace

std::chrono::steady_clock::time_point process_start() { return start_instant; }

std::string version_text() { return package_version(); }

std::vector<std::string> register_events() {
    // The event names raised by the start-up frame; each service adds its own.
    return {"deep-link", "window-closed", "cleanup-status-changed"};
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
    reset::NoKeychain keychain;
    auto reset_result = reset::carry_out(data_dir(), keychain, static_cast<std::uint32_t>(::getpid()));

    // 4, 5. Logging and the log bridge.
    logging::install(data_dir());
    // 6. Panic reporting.
    logging::install_panic_hook();
    ZR_INFO("zorvanta_launcher_lib", "the launcher starts", {"version", version_text()}, {"data", data_dir()});

    // 7. Reset outcome.
    reset::log_outcome(reset_result);
    if (reset_result.outcome) shell::set_show_at_start();

    // 8. Typed registry: the start-up frame's commands; each command family adds its table.
    auto dispatcher = std::make_shared<dispatch::Dispatcher>(startup::command_handlers(), (*runtime)->executor());
    auto guard = std::make_shared<dispatch::InvokeGuard>(dispatcher);

    // 9. UI language.
    auto system = zr_lang::system_locale();
    auto pick = zr_lang::read_pick(data_dir() / "language");
    zr_lang::set_current(zr_lang::resolve(pick, system));
    error::set_language_probe([] { return zr_lang::current() == zr_lang::Lang::En; });
    ZR_INFO("zorvanta_launcher_lib", "interface language", {"language", std::string(zr_lang::to_string(zr_lang::current()))});

    // 13. The generated context, built before the shell that takes it.
    auto context = context_on_big_stack();
    // 14. Debug identity in the context.
    if (me.instance) {
        context.identity.identifier = me.identifier;
        for (auto& window : context.settings.windows) window.title = me.window_title(window.title);
        ZR_INFO("zorvanta_launcher_lib::identity", "debug launcher runs isolated from the installed one", {"identifier", me.identifier},
                {"data", data_dir()});
    }
    // 15. Build.
    std::string error;
    auto app = zr_shell::App::create(std::move(context), &error);
    if (!app) fatal("error while running Zorvanta Launcher: " + error);

    // 10. Plug-ins in their order; the single-instance, window-state, updater, autostart,
    // deep-link, opener, dialog, notification, process, facts and clipboard plug-ins join as
    // the shell provides them.
    app->set_window_event_handler(shell::on_window_event);
    if (reset_result.outcome) app->add_init_script("zr-reset", plugins::reset_script(reset_result.outcome->at_ms));
    app->add_init_script("zr-language", plugins::language_script(system));

    // 11. Command handler.
    app->set_invoke_handler(dispatch::shell_handler(guard));

    // 12, 16. Setup step and event loop.
    int code = app->run([](zr_shell::App& running) -> std::optional<std::string> {
        if (auto failed = setup(running)) fatal("Failed to setup app: " + *failed);
        return std::nullopt;
    });
    std::exit(code);
}

}  // namespace zorvanta_launcher_lib

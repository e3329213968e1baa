#include "startup/java.hpp"

#include "aot/aot.hpp"
#include "commands/java/service.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::startup {

void start_java_service(const std::shared_ptr<state::AppState>& state) {
    auto service = std::make_shared<commands::java::JavaService>(state, commands::java::launcher_game_paths(*state),
                                                                 nullptr);
    state->java = service;
    commands::java::install_service(service);
    if (auto runtime = zr_rt::current())
        zr_rt::spawn(runtime->executor(), commands::java::runtime_update_loop(service), "java runtime updates");
    else
        ZR_WARN("zorvanta_launcher_lib::commands::java", "no async runtime; Java runtimes are not kept current");
}

void start_aot_creation(const std::shared_ptr<state::AppState>& state) {
    if (auto runtime = zr_rt::current())
        zr_rt::spawn(runtime->executor(), aot::creation_after_start(state), "aot creation after start");
}

}  // namespace zorvanta_launcher_lib::startup

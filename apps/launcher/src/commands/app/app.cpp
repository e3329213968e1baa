#include "commands/app/app.hpp"

#include <sys/sysinfo.h>

#include "startup/run.hpp"
#include "startup/window.hpp"
#include "startup/shell.hpp"
#include "state/app_state.hpp"
#include "zr_log/log.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::commands::app {
namespace {
constexpr const char* target = "zorvanta_launcher_lib::commands::app";
}  // namespace

std::uint64_t system_memory_mb() {
    struct sysinfo info {};
    if (::sysinfo(&info) != 0) return 0;
    return static_cast<std::uint64_t>(info.totalram) * info.mem_unit / (1024 * 1024);
}

LauncherFacts collect_facts(const state::AppState* state, const std::vector<std::string>& arguments) {
    LauncherFacts facts;
    facts.version = state ? state->version() : version_text();
#ifdef ZR_DEBUG_BUILD
    facts.debug = true;
#endif
    facts.secure_storage = state && !state->secrets_session_only();
    if (state) facts.data_dir = state->data_dir().native();
    facts.start_minimized = shell::starts_hidden(arguments);
    facts.system_memory_mb = system_memory_mb();
    return facts;
}

LauncherFacts current_facts() {
    auto shell_app = zr_shell::App::current();
    auto state = shell_app ? shell_app->state<state::AppState>() : nullptr;
    return collect_facts(state.get(), shell::process_arguments());
}

bool change_language(const std::filesystem::path& data_dir, zr_lang::Lang lang, zr_lang::Pick pick) {
    if (auto kept = zr_lang::write_pick(data_dir / "language", pick); !kept)
        ZR_WARN(target, "could not keep the language pick", {"error", kept.error().message()});
    if (lang == zr_lang::current()) return false;
    zr_lang::set_current(lang);
    ZR_INFO(target, "interface language changed", {"lang", std::string(zr_lang::to_string(lang))});
    return true;
}

void change_current_language(zr_lang::Lang lang, zr_lang::Pick pick) {
    auto shell_app = zr_shell::App::current();
    auto state = shell_app ? shell_app->state<state::AppState>() : nullptr;
    if (!state) return;
    // The pick file is a few bytes; its write is not worth a trip to the blocking pool.
    if (change_language(state->data_dir(), lang, pick)) shell::rebuild_tray(*shell_app);
}

}  // namespace zorvanta_launcher_lib::commands::app

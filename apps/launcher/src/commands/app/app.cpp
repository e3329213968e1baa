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

std::string utf8_or_replacement(std::string_view raw) {
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        auto byte = static_cast<unsigned char>(raw[i]);
        std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
        bool valid = length != 0 && i + length <= raw.size();
        for (std::size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(raw[i + k]) & 0xC0) == 0x80;
        if (valid && length > 1) {
            // Overlong forms, surrogates and values past U+10FFFF are no UTF-8 either.
            std::uint32_t code = byte & (0x7F >> length);
            for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(raw[i + k]) & 0x3F);
            constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
            valid = code >= smallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        }
        if (valid) {
            text.append(raw.substr(i, length));
            i += length;
        } else {
            text += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return text;
}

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
    if (state) facts.data_dir = utf8_or_replacement(state->data_dir().native());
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

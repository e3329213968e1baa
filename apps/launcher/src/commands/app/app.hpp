// The application commands the page calls at start: the launcher's facts and the UI language.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "zr_lang/lang.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::app {

// What `app_info` answers, before it takes the page's form.
struct LauncherFacts {
    std::string version;
    bool debug = false;
    bool secure_storage = false;
    std::string data_dir;  // as the system has it; the answer's writer replaces bytes that are no UTF-8
    bool start_minimized = false;
    std::uint64_t system_memory_mb = 0;
};

// The facts from the state (none before the state exists) and the process's arguments.
LauncherFacts collect_facts(const state::AppState* state, const std::vector<std::string>& arguments);
// The facts of the running launcher.
LauncherFacts current_facts();

// The installed memory in MiB, rounded down; 0 when the system does not say.
std::uint64_t system_memory_mb();

// Keeps the pick in the data folder's `language` file and makes `lang` the current language.
// True when the current language changed (the tray and other texts must then follow).
bool change_language(const std::filesystem::path& data_dir, zr_lang::Lang lang, zr_lang::Pick pick);
// The same for the running launcher, with the tray rebuilt in the new language.
void change_current_language(zr_lang::Lang lang, zr_lang::Pick pick);

}  // namespace zorvanta_launcher_lib::commands::app

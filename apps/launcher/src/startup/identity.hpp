// The launcher's identity and its data folder, resolved by one rule wherever they are needed.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "zr_data/identity.hpp"

namespace zorvanta_launcher_lib {

// Whether this build is a developer's debug build (it then carries a debug identity).
bool is_debug_build();

// Writes "Zorvanta Launcher: <message>" to standard error and exits with status 2.
[[noreturn]] void fail_start(std::string_view message);

// `location.json` in the configuration folder named after the identifier; none without a
// configuration folder.
std::optional<std::filesystem::path> pointer_path(std::string_view identifier);

// The platform data folder joined with the identity's folder name.
std::optional<std::filesystem::path> default_data_dir();

// ZORVANTA_LAUNCHER_DATA_DIR, else the moved folder the pointer names, else the default
// folder, else the folder name relative to the working folder. Read afresh on every call.
std::filesystem::path data_dir();

// The installed launcher's folders a debug build must keep away from.
std::vector<std::filesystem::path> installed_roots();

// A debug identity refuses the installed launcher's data folder (exit status 2).
void check_isolation();

}  // namespace zorvanta_launcher_lib

namespace zorvanta_launcher_lib::identity {

// The process-wide identity: resolved once, on first use; an invalid debug instance name
// ends the process through fail_start.
const zr_data::LauncherIdentity& current();

// The rule of `data_dir` for a given identity and environment, for callers that need the
// choice without the process-wide identity.
std::filesystem::path choose_data_dir(const zr_data::LauncherIdentity& identity);

}  // namespace zorvanta_launcher_lib::identity

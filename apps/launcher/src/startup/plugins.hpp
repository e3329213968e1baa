// The launcher's settings for the shell's plug-ins and its two page plug-ins: `zr-reset`
// (clears the page's storage once after a reset) and `zr-language` (the system's locale
// facts for the page).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "zr_data/identity.hpp"
#include "zr_lang/lang.hpp"

namespace zorvanta_launcher_lib::plugins {

// The script that clears the page's local storage once for this reset stamp.
std::string reset_script(std::int64_t at_ms);
// "window.__ZR_SYSTEM__ = {"language":…,"timeZone":…,"region":null};"
std::string language_script(const zr_lang::SystemLocale& system);

// The window-state file: in ZORVANTA_LAUNCHER_DATA_DIR when that is set and not empty, else
// the plain name, which the plug-in places in the shell's configuration folder.
std::filesystem::path window_state_file();

// The autostart entry's application name: none for the installed launcher.
std::optional<std::string> autostart_name(const zr_data::LauncherIdentity& identity);

// A second start's arguments (its own path first): the link it hands over, when it was
// given exactly one argument that is a URL of one of the schemes.
std::optional<std::string> handed_over_link(const std::vector<std::string>& arguments, const std::vector<std::string>& schemes);

}  // namespace zorvanta_launcher_lib::plugins

// Who the running launcher is (the installed launcher or a developer's debug instance), the
// platform folders its data folder derives from, and the small path tests of the data folder.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zr_data {

// The installed launcher's application identifier; the generated application context
// carries the same text.
inline constexpr std::string_view release_identifier = "gg.zorvanta.launcher";
inline constexpr std::string_view release_folder_name = "ZorvantaLauncher";

struct LauncherIdentity {
    std::string identifier;        // reverse-domain application identifier
    std::string app_id;            // the same text as `identifier`
    std::string keychain_service;  // the same text as `identifier`
    std::string folder_name;       // the data folder's name under the platform data folder
    std::optional<std::string> instance;  // the debug instance, none for the installed launcher

    static LauncherIdentity installed();
    // A release build ignores `instance_variable`; a debug build reads the instance name from
    // it ("dev" when absent or blank). The error is the text start-up shows before exiting.
    static std::expected<LauncherIdentity, std::string> resolve(bool debug_build,
                                                                std::optional<std::string_view> instance_variable);

    // "Zorvanta Launcher" stays as it is for the installed launcher and becomes
    // "Zorvanta Launcher (debug dev)" for the debug instance "dev".
    std::string window_title(std::string_view title) const;

    bool operator==(const LauncherIdentity&) const = default;
};

using Identity = LauncherIdentity;

// Refuses a debug build's chosen data folder when it is one of the installed launcher's:
// the same real path, the same components, or the same text once "\" reads as "/" and
// trailing "/" are dropped. A release identity always passes.
std::expected<void, std::string> refuse_installed_root(const LauncherIdentity& identity, const std::filesystem::path& chosen,
                                                       std::span<const std::filesystem::path> installed_roots);

// The XDG data and configuration homes: the variable when it holds an absolute path, else
// ".local/share" or ".config" in the home folder; none without a home folder.
std::optional<std::filesystem::path> data_home();
std::optional<std::filesystem::path> config_home();

// True for "logs/launcher.*" (a file directly in the data folder's "logs" folder whose
// name is at least 9 bytes and starts with "launcher."); the disk is not touched.
bool is_launcher_log_file(const std::filesystem::path& relative);

// "zorvanta-destek-YYYY-MM-DD-HHMM.zip" in local time.
std::string file_stamp(std::chrono::system_clock::time_point when);

}  // namespace zr_data

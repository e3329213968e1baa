// Desktop entry files (`.desktop`) that start the launcher with a link. Every value is made
// safe for the format: a name from the player cannot add lines or keys, and `Exec=` is built
// from fixed parts with its arguments quoted.
#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zr_desktop {

struct DesktopShortcut {
    std::string name;
    std::filesystem::path executable;
    std::string link;
    std::string comment;
    std::optional<std::filesystem::path> icon;
};

// A value for one line of a desktop entry: control characters (line breaks among them) are
// dropped and backslashes escaped.
std::string desktop_entry_value(std::string_view text);
// One `Exec=` argument in double quotes, with the characters the format reserves escaped.
std::string desktop_exec_argument(std::string_view text);
// The whole file for a shortcut.
std::string desktop_entry_text(const DesktopShortcut& shortcut);
// The shortcut's file name without its extension: the name with what a file name cannot hold
// replaced.
std::string shortcut_file_stem(std::string_view name);

// One folder of the XDG user folders ("DESKTOP", "DOWNLOAD", ...), read from `user-dirs.dirs`;
// none without it.
std::optional<std::filesystem::path> xdg_user_folder(std::string_view name, const std::optional<std::string>& home,
                                                     const std::optional<std::string>& config_home);
// The DESKTOP folder of the XDG user folders.
std::optional<std::filesystem::path> desktop_folder(const std::optional<std::string>& home,
                                                    const std::optional<std::string>& config_home);

// Writes the shortcut into `folder`: the file of its name that already holds its link is
// rewritten; otherwise the first free name among "<name>.desktop", "<name> (2).desktop" ..
// "(99)". Mode 0755. Gives the file written, or the failure's text.
std::expected<std::filesystem::path, std::string> write_desktop_shortcut(const std::filesystem::path& folder,
                                                                         const DesktopShortcut& shortcut);

}  // namespace zr_desktop

// Checked paths inside the data folder and instance folders, and the folder work that
// instance duplication and size reports need.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_mc/checked_paths.hpp"
#include "zr_mc/error.hpp"

namespace zr_mc::gamefiles {

// <folder>/<name> once `name` passed check_component.
std::expected<std::filesystem::path, Error> child_path(const std::filesystem::path& folder, std::string_view name);

// <instances>/<id>/minecraft once the id passed check_component; creates nothing.
std::expected<std::filesystem::path, Error> instance_game_dir(const std::filesystem::path& instances, std::string_view id);

// A folder-safe base id made from an instance name: ASCII letters lower-cased, Turkish and
// common accented letters folded to ASCII, every other run of characters one "-", at most
// 40 characters; never empty and never a reserved device name. Looks at no disk.
std::string unique_instance_id(std::string_view name);

// Copies a folder tree into an existing folder; symbolic links are skipped with a log line.
std::expected<void, Error> copy_dir_skipping_links(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace zr_mc::gamefiles

namespace zr_mc::gamefiles::fsops {

// Rewrites options.txt durably. A symbolic link is kept: its final target is written.
std::expected<void, Error> edit_options_txt_blocking(const std::filesystem::path& path, std::string_view bytes);

}  // namespace zr_mc::gamefiles::fsops

namespace zr_mc::gamefiles::fsops {

// The entry that counts as `name` in `folder`: the name, its ".disabled" twin, or the enabled
// name of a ".disabled" one; a dangling link counts.
std::optional<std::filesystem::path> find_existing_file(const std::filesystem::path& folder, std::string_view name);
std::expected<void, Error> move_into_place(const std::filesystem::path& folder, std::string_view name,
                                           const std::filesystem::path& temporary, const std::filesystem::path& final_path);
// Copies a dropped file into an instance folder under `name` (already checked as one safe
// component); never overwrites. Blocking.
std::expected<std::filesystem::path, Error> copy_in_file(const std::filesystem::path& source, const std::filesystem::path& folder,
                                                         std::string_view name);

}  // namespace zr_mc::gamefiles::fsops

namespace zr_mc::gamefiles::fsops {

struct AddonFile {
    std::string name;
    std::filesystem::path path;
    std::uint64_t size = 0;
    std::optional<std::int64_t> modified;  // milliseconds since the Unix epoch
};

enum class AddonKind : std::uint8_t { Mods, Packs };
enum class PermanentDeletion : std::uint8_t { Refused, Allowed };

// Moves a file or folder to the desktop trash, or deletes it for good when the trash cannot
// take it and that is allowed; true when it was deleted for good. Blocking.
std::expected<bool, Error> trash_or_delete(const std::filesystem::path& path, PermanentDeletion permanent);
// The mod or pack files of a folder, in listing order. Blocking.
std::expected<std::vector<AddonFile>, Error> list_addon_files(const std::filesystem::path& folder, AddonKind kind);
// Removes one item folder of the launcher's own trash; only a folder holding trash.json is one.
std::expected<void, Error> delete_trash_item(const std::filesystem::path& item_folder);

// Renames a mod file between "<name>" and "<name>.disabled" (any letter case counts as off);
// nothing moves when it already is as wanted, but the file must exist, and a taken target
// name is refused. Blocking.
std::expected<void, Error> set_mod_file_enabled(const std::filesystem::path& file, bool enabled);

// Whether a file name is a mod's ("x.jar", "x.zip", "x.litemod", also when ".disabled").
bool is_mod_file_name(std::string_view name);

}  // namespace zr_mc::gamefiles::fsops

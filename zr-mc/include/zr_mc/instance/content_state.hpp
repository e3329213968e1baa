// What the content sync keeps in a game folder's `.zorvanta` folder, as far as the instance
// screens read it: which files the pack installed (`pack-state.json`) and which files each added
// mod set installed (`mod-sets.json`).
#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace zr_mc::instance::content_state {

// The files a pack state records: path relative to the game folder ("mods/x.jar") to the pack
// item the file belongs to.
using PackFiles = std::map<std::string, std::optional<std::string>>;

struct AddedSet {
    std::string name;
    std::string purpose;  // "pvp", "performance", "visual" or "other"
    PackFiles files;
    // The titles of the items of the variant last applied, by item id.
    std::map<std::string, std::string> item_names;
    bool operator==(const AddedSet&) const = default;
};

// The pack item ids under which the overlay mod is published: the launcher's own item and its
// two Modrinth projects. A pack file of one of these items is the overlay mod's jar.
inline constexpr std::string_view overlay_item_ids[] = {"zorvanta-overlay", "zRvOvLy1", "zRvOvLy2"};
bool is_overlay_item(std::string_view item);
// By set id, in byte order.
using SetStates = std::map<std::string, AddedSet>;

// The readers; the reason on failure. Repeated keys and values of the wrong type do not read.
std::expected<PackFiles, std::string> parse_pack_files(std::string_view text);
std::expected<SetStates, std::string> parse_set_states(std::string_view text);

// The file names of the overlay jars the launcher placed in the mods folder (the keys of
// `overlay-mod.json`'s `files`, or the names of its `jars` list, ASCII lower-cased); the reason
// on failure.
std::expected<std::set<std::string>, std::string> parse_overlay_record(std::string_view text);
// From the game folder; a missing or damaged record holds none. Blocking.
std::set<std::string> recorded_overlay_jars(const std::filesystem::path& game_dir);
// Whether a mods-folder file is one of those jars: a trailing ".disabled" (any letter case)
// dropped, ASCII lower-cased.
bool is_overlay_jar(const std::set<std::string>& jars, std::string_view file_name);

// From the game folder: none when the pack state is missing or does not read. Blocking.
std::optional<PackFiles> load_pack_files(const std::filesystem::path& game_dir);
// From the game folder: no sets when the file is missing or does not read. Blocking.
SetStates load_set_states(const std::filesystem::path& game_dir);

}  // namespace zr_mc::instance::content_state

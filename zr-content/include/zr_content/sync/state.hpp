// The pack state of an instance (`.zorvanta/pack-state.json` in its game folder): which pack and
// version the launcher installed, every file it placed with its SHA-1, and the player's choices
// and changes around the pack. The same record stands inside every added mod set and every
// parked version set.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include "zr_content/error.hpp"
#include "zr_content/model/pack.hpp"
#include "zr_json/strict.hpp"

namespace zr_content::sync {

// A change the player made to a pack item outside the launcher; any other word reads as Other.
enum class ManualChange : std::uint8_t { Removed, Disabled, Enabled, Replaced, Other };
// Why another version stands in for a pack item's file; any other word reads as Other.
enum class OverrideReason : std::uint8_t { Chosen, Needed, Other };

std::string_view to_word(ManualChange change);
std::string_view to_word(OverrideReason reason);

// One file the launcher placed in the instance.
struct InstalledFile {
    std::string sha1;
    model::pack::FilePolicy policy = model::pack::FilePolicy::Overwrite;
    std::optional<std::string> item;
    bool disabled = false;  // on disk as "<path>.disabled"
    bool modified = false;  // the player changed it; kept as theirs
    bool operator==(const InstalledFile&) const = default;
};

// Another Modrinth version of a pack mod standing in for the pack's own file.
struct ItemOverride {
    std::string path;
    std::string sha1;
    std::optional<std::string> sha512;
    std::uint64_t size = 0;
    std::string url;
    std::string version_id;
    std::string version_number;
    std::optional<std::string> published;
    std::string pack_sha1;
    OverrideReason reason = OverrideReason::Chosen;
    std::vector<std::string> needed_by;
    bool operator==(const ItemOverride&) const = default;
};

struct PackState {
    std::string pack_id;
    std::string version_id;
    std::string family;
    std::string minecraft;
    std::map<std::string, InstalledFile> files;  // by game-relative path, "/" separated
    std::map<std::string, bool> groups;          // optional group id: on
    std::map<std::string, bool> items;           // the player's selection by item id
    std::set<std::string> seen_items;
    std::map<std::string, ManualChange> manual;
    std::map<std::string, ItemOverride> overrides;
    std::map<std::string, std::vector<std::string>> item_mods;  // item id: the mod ids its jar declares
    bool operator==(const PackState&) const = default;
};

// ---- The record ----------------------------------------------------------------------------

zr_json::Read<PackState> read_pack_state(const nlohmann::json& value);
// From the file's text: one value, only white space after it; a known key given twice in a
// record is refused, a repeated key inside a map keeps its later value.
zr_json::Read<PackState> parse_pack_state(std::string_view text);
// Pretty, two spaces; keys in declaration order, empty optional members left out.
std::string write_pack_state(const PackState& state);
void write_json(zr_json::Writer& w, const PackState& state);

// ---- The file ------------------------------------------------------------------------------

// <game folder>/.zorvanta/pack-state.json
std::filesystem::path pack_state_path(const std::filesystem::path& game_dir);

// None for a missing file, and for one that does not read (logged "ignoring a corrupt pack
// state" with the path and the error); any other read failure is the I/O error at the path.
std::expected<std::optional<PackState>, Error> read_pack_state_file_blocking(const std::filesystem::path& path);
// Replaces the file whole (temporary sibling, flushed, renamed); the old file stays on failure.
std::expected<void, Error> write_pack_state_file_blocking(const std::filesystem::path& path, const PackState& state);

// The same on the blocking pool.
boost::asio::awaitable<std::expected<std::optional<PackState>, Error>> read_pack_state_file(std::filesystem::path path);
boost::asio::awaitable<std::expected<void, Error>> write_pack_state_file(std::filesystem::path path, PackState state);
// The same at pack_state_path(game_dir).
boost::asio::awaitable<std::expected<std::optional<PackState>, Error>> load_pack_state(std::filesystem::path game_dir);
boost::asio::awaitable<std::expected<void, Error>> save_pack_state(std::filesystem::path game_dir, PackState state);

}  // namespace zr_content::sync

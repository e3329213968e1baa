// The records of a published pack: its files with digests and download addresses, the game and
// loader versions it needs, and the choosable items of the maker's extension. The same records
// stand in pack manifests, in mod set variants and in the set records an instance keeps, so they
// are written as well as read.
//
// Reading follows the content documents' record rules: keys matched exactly, unknown keys
// skipped, a known key given twice refused ("duplicate field `<key>`"), null only where a field
// is optional, and a record may also be a JSON array of its values in declaration order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "zr_json/strict.hpp"

namespace zr_content {

// The mod centre section of a pack item; any other word, "other" included, reads as Other.
enum class ItemCategory : std::uint8_t { Performance, Visual, Interface, Gameplay, Library, Other };

std::string_view to_word(ItemCategory category);

}  // namespace zr_content

namespace zr_content::model::pack {

// On which side of the game a file is needed; any other word reads as Unknown ("unknown").
enum class EnvSupport : std::uint8_t { Required, Optional, Unsupported, Unknown };

std::string_view to_word(EnvSupport support);

struct PackHashes {
    std::string sha1;
    std::optional<std::string> sha512;
    bool operator==(const PackHashes&) const = default;
};

struct PackEnv {
    EnvSupport client = EnvSupport::Required;
    EnvSupport server = EnvSupport::Required;
    bool operator==(const PackEnv&) const = default;
};

struct PackFile {
    std::string path;  // relative to the game folder, "/" between parts
    PackHashes hashes;
    std::optional<PackEnv> env;
    std::vector<std::string> downloads;
    std::uint64_t file_size = 0;  // 0: not given
    bool operator==(const PackFile&) const = default;
};

struct PackDependencies {
    std::string minecraft;
    std::optional<std::string> fabric_loader;
    std::optional<std::string> quilt_loader;
    std::optional<std::string> forge;
    std::optional<std::string> neoforge;
    bool operator==(const PackDependencies&) const = default;
};

struct ModrinthRef {
    std::string project_id;
    std::string version_id;
    bool operator==(const ModrinthRef&) const = default;
};

struct PackItem {
    std::string id;
    std::string path;  // the pack file the item installs
    std::string title;
    std::optional<std::string> summary;
    ItemCategory category = ItemCategory::Other;
    std::optional<std::string> icon_url;
    std::optional<std::string> page_url;
    std::optional<ModrinthRef> modrinth;
    bool default_enabled = true;
    std::vector<std::string> requirements;  // `requires`: ids of the items installed together with this one
    bool library = false;  // installed only because other items need it, never offered
    bool operator==(const PackItem&) const = default;
};

// How a pack file reaches an instance that already holds it. Reading: "overwrite" and
// "ifMissing" as themselves, every other word as PreserveUserChanges.
enum class FilePolicy : std::uint8_t { Overwrite, IfMissing, PreserveUserChanges };

std::string_view to_word(FilePolicy policy);

// ---- Readers: the JSON reader's message on failure ----------------------------------------

zr_json::Read<PackFile> read_pack_file(const nlohmann::json& value);
zr_json::Read<PackDependencies> read_pack_dependencies(const nlohmann::json& value);
zr_json::Read<PackItem> read_pack_item(const nlohmann::json& value);
zr_json::Read<std::vector<PackFile>> read_pack_files(const nlohmann::json& value);
zr_json::Read<std::vector<PackItem>> read_pack_items(const nlohmann::json& value);
zr_json::Read<FilePolicy> read_file_policy(const nlohmann::json& value);

// ---- Writers: keys in declaration order, optional members left out as the format says ----

void write_json(zr_json::Writer& w, const PackHashes& hashes);
void write_json(zr_json::Writer& w, const PackEnv& env);
void write_json(zr_json::Writer& w, const PackFile& file);
void write_json(zr_json::Writer& w, const PackDependencies& dependencies);
void write_json(zr_json::Writer& w, const ModrinthRef& reference);
void write_json(zr_json::Writer& w, const PackItem& item);

// The game a manifest is for when it does not say: "minecraft".
std::string_view default_game();

}  // namespace zr_content::model::pack

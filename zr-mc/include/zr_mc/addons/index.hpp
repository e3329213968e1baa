// The add-on index of an instance (`.launcher/addons.json` beside its game folder): for each
// mod, resource pack and shader pack file, its size and time when recorded and the Modrinth
// project it came from. Read here; a record is trusted only while its file still matches it.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "zr_mc/error.hpp"

namespace zr_mc::addons::index {

struct AddonSource {
    std::string project_id;
    std::string version_id;
    std::optional<std::string> version_number;
    std::optional<std::string> title;
    std::optional<std::string> icon_url;
    bool operator==(const AddonSource&) const = default;
};

struct AddonRecord {
    std::uint64_t size = 0;
    std::optional<std::int64_t> modified_ms;
    std::string sha1;
    std::optional<AddonSource> source;
    std::optional<std::int64_t> looked_up_ms;  // when the digest was last looked up on Modrinth
    bool operator==(const AddonRecord&) const = default;
};

struct AddonIndex {
    std::uint32_t schema_version = 1;
    std::map<std::string, AddonRecord> files;  // by record key, in byte order
    std::optional<AddonSource> modpack;        // the Modrinth pack the instance's files came from
    bool operator==(const AddonIndex&) const = default;

    // The source of the file when its record still matches it: the same size, and the same
    // modification time where both sides know one.
    std::optional<AddonSource> fresh_record(std::string_view folder, std::string_view file_name, std::uint64_t size,
                                            std::optional<std::int64_t> modified_ms) const;
};

// "<folder>/<file name>", the name less one trailing ".disabled" when it is nine characters or
// longer.
std::string record_key(std::string_view folder, std::string_view file_name);

// The index the text holds; a text that does not read gives an empty index and a warning
// naming `path`. Repeated keys, values of the wrong type and trailing text do not read.
AddonIndex parse_index(std::string_view text, const std::filesystem::path& path);
// Never fails: a file that cannot be read gives an empty index. Blocking.
AddonIndex load_index(const std::filesystem::path& path);

// The file's text: every key always written (null for a missing value), two-space indented.
std::string write_index_text(const AddonIndex& index);
// Stores the index through a temporary file flushed and renamed over `path` (its folder made
// when missing): the file holds the old or the new index whole. Blocking.
std::expected<void, Error> write_index(const std::filesystem::path& path, const AddonIndex& index);

// `.launcher/addons.json` of the instance whose game folder is given: beside the game folder.
std::filesystem::path index_path_for(const std::filesystem::path& game_folder);

}  // namespace zr_mc::addons::index

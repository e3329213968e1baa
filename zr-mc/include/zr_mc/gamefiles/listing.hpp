// What an instance's game folder holds, as its detail page lists it: mod files with what their
// descriptions say, resource and shader packs, worlds and screenshots. Every listing is
// blocking and reads only the folder it is given.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "zr_mc/error.hpp"

namespace zr_mc::gamefiles::fsops {

struct ModMetadata {
    std::optional<std::string> name;
    std::optional<std::string> version;
    std::optional<std::string> description;
    std::vector<std::string> authors;
    std::optional<std::vector<std::uint8_t>> icon;  // PNG bytes
};

struct ModFile {
    std::string file_name;
    bool enabled = true;  // false for a ".disabled" file
    std::uint64_t size = 0;
    std::optional<std::int64_t> modified_ms;
    std::optional<ModMetadata> metadata;  // when the file's description could be read
};

// The mod files of a folder (".jar", ".zip", ".litemod", also ".disabled"), ascending by the
// lower case of the described name, else of the file name without ".disabled" and its last
// extension; equal keys by file name. A missing folder lists nothing.
std::expected<std::vector<ModFile>, Error> list_mod_files(const std::filesystem::path& mods_dir);

}  // namespace zr_mc::gamefiles::fsops

namespace zr_mc::gamefiles::packs {

struct DataPack {
    std::string file_name;
    std::uint64_t size = 0;
    std::optional<std::int64_t> modified_ms;
    std::optional<std::string> description;          // pack.mcmeta's, as plain text
    std::optional<std::vector<std::uint8_t>> icon;  // pack.png
};

// The packs of a pack folder (".zip" archives, also ".disabled", and folders), in the order the
// folder gives them. A missing folder lists nothing.
std::expected<std::vector<DataPack>, Error> list_datapacks(const std::filesystem::path& folder);

struct ShaderPackFile {
    std::string file_name;
    std::optional<std::uint64_t> size;
    std::optional<std::int64_t> modified_ms;
};

// The entries of <game folder>/shaderpacks, ascending by the lower-cased file name.
std::expected<std::vector<ShaderPackFile>, Error> list_shader_packs(const std::filesystem::path& game_dir);

}  // namespace zr_mc::gamefiles::packs

namespace zr_mc::gamefiles::worlds {

struct WorldEntry {
    std::string folder;
    std::string name;
    std::string game_mode;  // "survival", "creative", "adventure", "spectator" or "unknown"
    bool hardcore = false;
    std::optional<std::int64_t> last_played_ms;
    std::optional<std::vector<std::uint8_t>> icon;  // icon.png
    std::uint64_t size = 0;
};

// The worlds of <game folder>/saves (folders holding a level.dat): most recently played
// first, worlds without a time after the others, ties by the lower-cased world name. A world
// whose level.dat does not read is listed under its folder name.
std::expected<std::vector<WorldEntry>, Error> list_worlds(const std::filesystem::path& game_dir);

}  // namespace zr_mc::gamefiles::worlds

namespace zr_mc::gamefiles::screenshots {

struct Screenshot {
    std::string file_name;
    std::filesystem::path path;
    std::optional<std::int64_t> time_ms;
};

// The pictures of <game folder>/screenshots, newest first; pictures without a time after the
// others, equal times by file name descending.
std::expected<std::vector<Screenshot>, Error> list_screenshots(const std::filesystem::path& game_dir);

}  // namespace zr_mc::gamefiles::screenshots

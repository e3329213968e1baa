// The mods a folder holds: each jar with the mods its description files declare (id, version
// and the ids it provides). Only as much as the account switcher sync and the shader state
// need: no cache, no nested jars, no dependencies.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zr_mc::mods::scan {

enum class DescriptionFormat : std::uint8_t { FabricModJson, QuiltModJson, ModsToml, NeoForgeModsToml, McmodInfo };

struct ModDescription {
    DescriptionFormat format = DescriptionFormat::FabricModJson;
    std::string id;
    std::optional<std::string> version;
    std::vector<std::string> provides;
    // What the instance page shows of the mod, when the file says.
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::vector<std::string> authors;
    std::optional<std::string> icon;  // path of the icon inside the jar
    bool operator==(const ModDescription&) const = default;
};

struct ModJar {
    std::vector<ModDescription> mods;
    std::optional<std::string> problem;  // the file is no usable archive
    // The first described mod's icon, when it names a PNG the jar holds.
    std::optional<std::vector<std::uint8_t>> icon;
    bool operator==(const ModJar&) const = default;
};

struct ScannedModFile {
    std::optional<std::int64_t> modified_ms;
    std::string file_name;
    std::filesystem::path path;
    std::shared_ptr<const ModJar> jar;
    std::uint64_t size = 0;
    bool enabled = true;
};

struct ModFolderScan {
    std::filesystem::path folder;
    std::vector<ScannedModFile> mods;
};

// Whether a name is a mod jar: true for ".jar", false for ".jar.disabled" (ASCII case
// ignored), none for anything else and for hidden names.
std::optional<bool> jar_file_state(std::string_view name);
// The name without a final ".disabled" (ASCII case ignored).
std::string strip_disabled_suffix(std::string_view name);

// The descriptions of one description file's text; none that can be read gives an empty list.
std::vector<ModDescription> read_descriptions(DescriptionFormat format, std::string_view text,
                                              std::string_view jar_manifest = {});
// The mods a jar declares. Never fails: a file that is no archive has a `problem`.
ModJar read_mod_jar_file(const std::filesystem::path& path);

// The jars of a folder (not its subfolders), sorted by their lower-cased name. Blocking; an
// unreadable folder gives no mods.
ModFolderScan scan_mods_folder(const std::filesystem::path& folder);

// Whether a jar whose description was read declares the mod `id` or provides it.
bool declares_mod(const ModFolderScan& scan, std::string_view id);

}  // namespace zr_mc::mods::scan

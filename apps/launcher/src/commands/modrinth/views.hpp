// What the Modrinth content commands need of an instance before they touch its add-ons: where
// they live, and which files of Modrinth suit the instance.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "error/cmd_error.hpp"
#include "zr_mc/instance/record.hpp"

namespace zorvanta_launcher_lib::commands::modrinth {

// The add-ons an instance holds, by their folder: mods/, resourcepacks/, shaderpacks/.
enum class AddonKind : std::uint8_t { Mods, ResourcePacks, ShaderPacks };

struct AddonContext {
    std::filesystem::path game_dir;
    std::filesystem::path index_path;  // <instance>/.launcher/addons.json
    std::filesystem::path icon_cache;  // <data>/cache/modrinth/icons
};

// Nothing is read or created; an unsafe instance id is refused.
std::expected<AddonContext, error::CmdError> addon_context(const std::filesystem::path& data_dir,
                                                           std::string_view instance_id);

// The relative paths of the files an instance's pack installed (its game folder's
// .zorvanta/pack-state.json); never fails: a missing or damaged file gives none.
std::set<std::string> read_pack_state(const std::filesystem::path& game_dir);

struct LoaderFilter {
    std::vector<std::string> loaders;  // empty: any loader
    std::vector<std::string> game_versions;
    bool operator==(const LoaderFilter&) const = default;
};

// The instance's game version, and for mods the loaders its loader runs (packs need none).
LoaderFilter loader_filter(const zr_mc::instance::Instance& instance,
                           std::optional<AddonKind> kind = std::nullopt);

}  // namespace zorvanta_launcher_lib::commands::modrinth

// What the Modrinth content commands need of an instance before they touch its add-ons: where
// they live, and which files of Modrinth suit the instance.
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

#include "error/cmd_error.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.modrinth.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.modsets.hpp"
#include "zr_api/types/zr_mc.addons.hpp"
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

// The version ids `content_update` installs, from the scanned add-ons of one folder: those among
// `requested` by file name (all when none are), leaving out the pack's files (updated with the
// pack) and add-ons without an update.
std::vector<std::string> update_selection(const std::vector<zr_mc::addons::AddonEntry>& addons,
                                          const std::vector<std::string>& requested,
                                          const std::set<std::string>& pack_files);

// What `content_scan` shows of each scanned add-on, in scan order: whether the pack or a mod set
// installed it (such files lose their update: the pack or set updates them) and its cached
// project icon. `overlay_jars` are the launcher's own overlay jars recorded for the instance,
// which are not listed among its mods; `set_files` maps a mod set's files (relative paths) to
// its badge. Blocking (looks for icons).
std::vector<ContentEntryView> annotate_scan(std::vector<zr_mc::addons::AddonEntry> addons,
                                            const std::set<std::string>& pack_files,
                                            const std::map<std::string, modsets::SetBadgeView>& set_files,
                                            const std::set<std::string>& overlay_jars,
                                            const std::filesystem::path& icon_cache);

}  // namespace zorvanta_launcher_lib::commands::modrinth

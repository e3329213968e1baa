// The pure half of a pack sync: which items the player has chosen and which will be installed,
// the versions of pack mods the player put in their place, the files the instance should hold
// and the download a sync would make. Nothing here touches the disk or logs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zr_content/model/manifest.hpp"
#include "zr_content/sync/state.hpp"

namespace zr_content::sync {

// The fixed pack item ids: the overlay mod, the fast packs' loading mod, and an item the plan
// never turns on; and the Modrinth project of Fabric API.
inline constexpr std::string_view overlay_item_id = "zorvanta-overlay";
inline constexpr std::string_view fast_pack_item_id = "zAREvE4D";
inline constexpr std::string_view never_enabled_item_id = "z4evEvi2";
inline constexpr std::string_view fabric_api_project_id = "P7dR8mSH";
// The base address every item override's download must begin with: Modrinth's file host.
inline constexpr std::string_view modrinth_file_host = "https://cdn.modrinth.com/";

// What the player asked for in the mod centre.
struct PackSelection {
    std::map<std::string, bool> items;
    std::map<std::string, bool> groups;
    std::set<std::string> revert;  // items whose own chosen version gives way to the pack's
};

struct PlanSwitches {
    bool overlay = true;              // the in-game overlay is on
    bool overlay_elsewhere = false;   // its jar comes from the launcher, not the pack
    bool fast_packs = false;          // the fast packs feature is on
    bool fast_packs_elsewhere = false;  // their loading mod does not come from the pack
};

struct ItemStatus {
    std::string id;
    std::string path;
    std::vector<std::string> required_by;  // enabled items that require this one, in manifest order
    std::optional<ItemOverride> version_override;
    std::optional<std::string> stand_in;  // file name of the player's jar that stands in for it
    std::uint64_t size_bytes = 0;
    bool library = false;
    bool selected = false;  // the player's choice
    bool enabled = false;   // chosen, forced or needed by an enabled item
    bool is_new = false;    // added after the player's choices and not confirmed yet
    bool launcher_needs = false;
    bool installed = false;
    bool update_available = false;
    bool modified = false;
    bool disabled_copy = false;
    std::optional<ManualChange> manual;
    bool operator==(const ItemStatus&) const = default;
};

struct ItemResolution {
    std::vector<ItemStatus> items;  // manifest order
    std::map<std::string, bool> choices;  // the pack state's next `items`
    std::set<std::string> seen;           // the pack state's next `seenItems`
};

// Whether an item is one of the three fixed special items.
bool is_special_item(std::string_view id);
// Whether an item is Fabric API: by its id or its Modrinth project.
bool counts_as_fabric_api(const model::pack::PackItem& item);

// The file the pack state records for an item: the entry at the item's path unless it belongs to
// another item, else the first entry (in path order) that names the item.
std::optional<std::pair<std::string, InstalledFile>> installed_file_of(const PackState& state,
                                                                       const model::pack::PackItem& item);

ItemResolution resolve_items(const model::manifest::PackManifest& manifest, const std::optional<PackState>& state,
                             const std::optional<PackSelection>& selection,
                             const std::map<std::string, bool>& manual_choices, const PlanSwitches& switches);
// resolve_items without manual choices, for callers outside the sync driver.
ItemResolution plan_sync(const model::manifest::PackManifest& manifest, const std::optional<PackState>& state,
                         const std::optional<PackSelection>& selection, const PlanSwitches& switches);

// Marks every item of the pack as seen, keeping the player's choices, and forgets the changes
// made outside the launcher. Only the state in memory changes.
void seen_summary(const model::manifest::PackManifest& manifest, PackState& state);

// ---- Item overrides ------------------------------------------------------------------------

// A single jar directly in mods/ with well-formed digests, downloaded from Modrinth's file host.
bool override_is_valid(const ItemOverride& item_override);
// The pack file an override puts in place of its item's own.
model::pack::PackFile override_file(const ItemOverride& item_override);
// The overrides a sync honours, by item id.
std::map<std::string, ItemOverride> effective_overrides(const model::manifest::PackManifest& manifest,
                                                        const PackState& state,
                                                        const std::function<bool(std::string_view)>& is_reverted);

// ---- Wanted files --------------------------------------------------------------------------

struct WantedFile {
    model::pack::PackFile file;
    model::pack::FilePolicy policy = model::pack::FilePolicy::Overwrite;
    std::optional<std::string> item;
    bool operator==(const WantedFile&) const = default;
};

enum class Category : std::uint8_t { Mods, ResourcePacks, ShaderPacks, Configs, Other };

std::string_view to_word(Category category);

// Whether a glob matches a whole game-relative path: "?" one character but "/", "*" a run
// without "/", "**" any run ("**/" also no folder at all); case-sensitive.
bool glob_match(std::string_view pattern, std::string_view path);

std::map<std::string, bool> group_states(const model::manifest::ZorvantaExtension& extension,
                                         const std::optional<PackState>& state,
                                         const std::optional<PackSelection>& selection);

std::vector<WantedFile> wanted_files(const model::manifest::PackManifest& manifest, const std::set<std::string>& enabled,
                                     const std::map<std::string, bool>& group_states,
                                     const std::map<std::string, model::pack::PackFile>& replacements,
                                     const std::map<std::string, std::string>& stand_ins);

struct DownloadEstimate {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    bool operator==(const DownloadEstimate&) const = default;
};

// The files a sync would download and their size, from the manifest and the recorded state only.
DownloadEstimate download_estimate(const model::manifest::PackManifest& manifest, const std::optional<PackState>& state);

// What a version switch shows of the target's pack, given the pack state the instance takes
// there.
struct SwitchPackCounts {
    std::uint32_t selected_items = 0;   // selected, not libraries and not new
    std::uint32_t carried_choices = 0;  // first visit: on because the set left had them on
    std::uint32_t new_items = 0;        // offered and not seen yet
    DownloadEstimate download;
    bool operator==(const SwitchPackCounts&) const = default;
};

SwitchPackCounts switch_pack_counts(const model::manifest::PackManifest& manifest,
                                    const std::optional<PackState>& arriving, bool first_visit);

Category category_of(std::string_view path);

// The manifest item that owns a recorded file, if it is still in the pack.
std::optional<std::string> owner_item(const model::manifest::ZorvantaExtension& extension, std::string_view path,
                                      const InstalledFile& installed);

}  // namespace zr_content::sync

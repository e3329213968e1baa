// What the player changed in the mods folder with other tools, read before a sync resolves the
// items so that the sync adopts the changes instead of undoing them: the mod ids each installed
// pack jar declares, the pack items a jar of the player's already provides, and the pack mods
// the player removed, turned off or turned back on. Pure.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zr_content/model/manifest.hpp"
#include "zr_content/sync/plan.hpp"
#include "zr_content/sync/state.hpp"

namespace zr_content::sync {

// One entry of the mods folder as the sync driver lists it.
struct ModsFolderEntry {
    std::string path;                  // game-relative, "mods/x.jar"
    std::vector<std::string> mod_ids;  // the mod ids its jar declares; may be empty
    bool may_stand_in = false;         // the listing's mark: it may provide a pack item
    bool operator==(const ModsFolderEntry&) const = default;
};

// What is on disk for a path the pack state records.
enum class DiskState : std::uint8_t { Present, DisabledCopy, Missing };

// The pack state's next `itemMods`: for each recorded, unmodified file of an item found in the
// listing (paths compared without ASCII case), the mod ids its jar declares, sorted and once each;
// items that left the pack are dropped.
std::map<std::string, std::vector<std::string>> item_mods(const model::manifest::PackManifest& manifest,
                                                          const PackState& state,
                                                          const std::vector<ModsFolderEntry>& listing);

// The items a jar of the player's stands in for, with that jar's path.
std::map<std::string, std::string> stand_in_jars(const model::manifest::PackManifest& manifest, const PackState& state,
                                                 const std::map<std::string, std::vector<std::string>>& item_mods,
                                                 const std::map<std::string, ItemOverride>& overrides,
                                                 const std::vector<ModsFolderEntry>& listing);

struct ManualChanges {
    std::vector<std::pair<std::string, ManualChange>> changes;  // manifest item order
    std::map<std::string, bool> choices;                        // what each change implies
};

// The pack mods removed, turned off or turned back on outside the launcher; nothing without any
// disk state. `suppress_removed`: missing files are not to be read as removals.
ManualChanges detect_manual_changes(const model::manifest::ZorvantaExtension& extension, const PackState& state,
                                    const std::optional<PackSelection>& selection,
                                    const std::map<std::string, DiskState>& disk_states, bool suppress_removed,
                                    const std::map<std::string, std::string>& stand_ins);

}  // namespace zr_content::sync

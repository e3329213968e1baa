#include "zr_content/sync/changes.hpp"

#include <algorithm>
#include <set>

#include "zr_mc/text.hpp"

namespace zr_content::sync {

namespace pack = model::pack;

namespace {

std::string folded_path(std::string_view path) { return zr_mc::text::ascii_lower(path); }

bool in_manifest(const model::manifest::PackManifest& manifest, std::string_view id) {
    return std::ranges::any_of(manifest.zorvanta.items, [&](const pack::PackItem& item) { return item.id == id; });
}

}  // namespace

std::map<std::string, std::vector<std::string>> item_mods(const model::manifest::PackManifest& manifest,
                                                          const PackState& state,
                                                          const std::vector<ModsFolderEntry>& listing) {
    std::map<std::string, const ModsFolderEntry*> by_path;
    for (const auto& entry : listing) by_path[folded_path(entry.path)] = &entry;
    auto mods = state.item_mods;
    for (const auto& [path, file] : state.files) {
        if (!file.item || file.modified) continue;
        auto found = by_path.find(folded_path(path));
        if (found == by_path.end() || found->second->mod_ids.empty()) continue;
        std::vector<std::string> ids = found->second->mod_ids;
        std::ranges::sort(ids);
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        mods[*file.item] = std::move(ids);
    }
    std::erase_if(mods, [&](const auto& entry) { return !in_manifest(manifest, entry.first); });
    return mods;
}

std::map<std::string, std::string> stand_in_jars(const model::manifest::PackManifest& manifest, const PackState& state,
                                                 const std::map<std::string, std::vector<std::string>>& item_mods,
                                                 const std::map<std::string, ItemOverride>& overrides,
                                                 const std::vector<ModsFolderEntry>& listing) {
    std::set<std::string> taken;
    for (const auto& entry : state.files) taken.insert(folded_path(entry.first));
    for (const auto& entry : overrides) taken.insert(folded_path(entry.second.path));
    std::map<std::string, std::string> providers;  // mod id: the first foreign jar that declares it
    for (const auto& entry : listing) {
        if (!entry.may_stand_in || taken.contains(folded_path(entry.path))) continue;
        for (const auto& id : entry.mod_ids) providers.try_emplace(id, entry.path);
    }
    std::map<std::string, std::string> stand_ins;
    for (const auto& item : manifest.zorvanta.items) {
        if (is_special_item(item.id)) continue;
        std::vector<std::string> ids;
        if (auto known = item_mods.find(item.id); known != item_mods.end())
            ids = known->second;
        else if (counts_as_fabric_api(item))
            ids = {"fabric-api"};
        else
            continue;
        for (const auto& id : ids)
            if (auto provider = providers.find(id); provider != providers.end()) {
                stand_ins.try_emplace(item.id, provider->second);
                break;
            }
    }
    return stand_ins;
}

ManualChanges detect_manual_changes(const model::manifest::ZorvantaExtension& extension, const PackState& state,
                                    const std::optional<PackSelection>& selection,
                                    const std::map<std::string, DiskState>& disk_states, bool suppress_removed,
                                    const std::map<std::string, std::string>& stand_ins) {
    ManualChanges found;
    if (disk_states.empty()) return found;
    for (const auto& item : extension.items) {
        if (item.library || is_special_item(item.id) || stand_ins.contains(item.id)) continue;
        if (selection && selection->items.contains(item.id)) continue;
        auto installed = installed_file_of(state, item);
        if (!installed) continue;
        auto disk = disk_states.find(installed->first);
        if (disk == disk_states.end()) continue;
        const bool recorded_off = installed->second.disabled;
        std::optional<ManualChange> change;
        if (recorded_off && disk->second == DiskState::Present)
            change = ManualChange::Enabled;
        else if (!recorded_off && disk->second == DiskState::DisabledCopy)
            change = ManualChange::Disabled;
        else if (!recorded_off && disk->second == DiskState::Missing && !suppress_removed)
            change = ManualChange::Removed;
        if (!change) continue;
        found.changes.emplace_back(item.id, *change);
        found.choices[item.id] = recorded_off;
    }
    return found;
}

}  // namespace zr_content::sync

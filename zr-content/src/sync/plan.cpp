#include "zr_content/sync/plan.hpp"

#include <unordered_map>
#include <unordered_set>

#include "text.hpp"
#include "zr_mc/text.hpp"
#include "zr_content/sync/paths.hpp"

namespace zr_content::sync {

namespace pack = model::pack;
using model::manifest::PackManifest;
using model::manifest::ZorvantaExtension;

namespace {

bool is_fresh(const PackState& state) { return state.items.empty() && state.seen_items.empty(); }

// Whether a special item may be turned on under these switches; false for ordinary items.
bool special_item_allowed(std::string_view id, const PlanSwitches& switches) {
    if (id == fast_pack_item_id) return switches.fast_packs && !switches.fast_packs_elsewhere;
    if (id == overlay_item_id) return switches.overlay && !switches.overlay_elsewhere;
    return false;
}

const pack::PackFile* manifest_file_at(const PackManifest& manifest, std::string_view path) {
    for (const auto& file : manifest.files)
        if (file.path == path) return &file;
    return nullptr;
}

std::string ascii_lower(std::string_view text) { return zr_mc::text::ascii_lower(text); }

bool same_ignoring_ascii_case(std::string_view left, std::string_view right) {
    return left.size() == right.size() && ascii_lower(left) == ascii_lower(right);
}

bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && ascii_lower(text.substr(text.size() - tail.size())) == tail;
}

}  // namespace

bool counts_as_fabric_api(const pack::PackItem& item) {
    return item.id == fabric_api_project_id || (item.modrinth && item.modrinth->project_id == fabric_api_project_id);
}

bool is_special_item(std::string_view id) {
    return id == overlay_item_id || id == fast_pack_item_id || id == never_enabled_item_id;
}

std::optional<std::pair<std::string, InstalledFile>> installed_file_of(const PackState& state, const pack::PackItem& item) {
    if (auto at_path = state.files.find(item.path);
        at_path != state.files.end() && (!at_path->second.item || *at_path->second.item == item.id))
        return *at_path;
    for (const auto& entry : state.files)
        if (entry.second.item == item.id) return entry;
    return std::nullopt;
}

ItemResolution resolve_items(const PackManifest& manifest, const std::optional<PackState>& given_state,
                             const std::optional<PackSelection>& selection,
                             const std::map<std::string, bool>& manual_choices, const PlanSwitches& switches) {
    const PackState empty_state;
    const PackState& state = given_state ? *given_state : empty_state;
    const auto& items = manifest.zorvanta.items;
    const bool fresh = is_fresh(state);

    ItemResolution resolution;
    for (const auto& [id, on] : state.items)
        if (!is_special_item(id)) resolution.choices.emplace(id, on);

    std::unordered_set<std::string> chosen;
    std::unordered_set<std::string> enabled;
    for (const auto& item : items) {
        if (item.library || item.id == never_enabled_item_id) continue;
        if (item.id == fast_pack_item_id || item.id == overlay_item_id) {
            if (special_item_allowed(item.id, switches)) enabled.insert(item.id);
            continue;
        }
        std::optional<bool> answer;
        if (selection)
            if (auto found = selection->items.find(item.id); found != selection->items.end()) answer = found->second;
        if (!answer)
            if (auto found = manual_choices.find(item.id); found != manual_choices.end()) answer = found->second;
        if (!answer)
            if (auto found = state.items.find(item.id); found != state.items.end()) answer = found->second;
        if (!answer && fresh) answer = installed_file_of(state, item) ? true : item.default_enabled;
        if (!answer) continue;
        resolution.choices[item.id] = *answer;
        if (*answer) chosen.insert(item.id);
    }
    enabled.insert(chosen.begin(), chosen.end());
    if (switches.overlay && switches.overlay_elsewhere)
        for (const auto& item : items)
            if (counts_as_fabric_api(item)) enabled.insert(item.id);

    // Requirement closure; the later of two items with one id stands for it.
    std::unordered_map<std::string_view, const pack::PackItem*> by_id;
    for (const auto& item : items) by_id[item.id] = &item;
    std::vector<std::string> work(enabled.begin(), enabled.end());
    while (!work.empty()) {
        auto id = std::move(work.back());
        work.pop_back();
        auto found = by_id.find(id);
        if (found == by_id.end()) continue;
        for (const auto& required : found->second->requirements) {
            if (required == never_enabled_item_id) continue;
            if ((required == fast_pack_item_id || required == overlay_item_id) && !special_item_allowed(required, switches))
                continue;
            if (!by_id.contains(required)) continue;
            if (enabled.insert(required).second) work.push_back(required);
        }
    }

    resolution.seen = state.seen_items;
    for (const auto& item : items)
        if (selection || fresh || is_special_item(item.id)) resolution.seen.insert(item.id);

    for (const auto& item : items) {
        ItemStatus status;
        status.id = item.id;
        status.path = item.path;
        status.library = item.library;
        const auto* file = manifest_file_at(manifest, item.path);
        status.size_bytes = file ? file->file_size : 0;
        status.selected = chosen.contains(item.id);
        status.enabled = enabled.contains(item.id);
        status.is_new = !fresh && !item.library && !is_special_item(item.id) && !state.seen_items.contains(item.id) &&
                        !state.items.contains(item.id);
        status.launcher_needs = switches.overlay && switches.overlay_elsewhere && counts_as_fabric_api(item);
        if (auto installed = installed_file_of(state, item)) {
            status.installed = true;
            auto pack_sha1 = file ? text::folded_hex(file->hashes.sha1, 40) : std::nullopt;
            auto recorded = ascii_lower(installed->second.sha1);
            status.update_available = installed->first != item.path || !pack_sha1 || recorded.size() != 40 ||
                                      recorded != *pack_sha1;
        }
        for (const auto& other : items) {
            if (&other == &item || !enabled.contains(other.id)) continue;
            for (const auto& required : other.requirements)
                if (required == item.id) {
                    status.required_by.push_back(other.id);
                    break;
                }
        }
        resolution.items.push_back(std::move(status));
    }
    return resolution;
}

ItemResolution plan_sync(const PackManifest& manifest, const std::optional<PackState>& state,
                         const std::optional<PackSelection>& selection, const PlanSwitches& switches) {
    return resolve_items(manifest, state, selection, {}, switches);
}

void seen_summary(const PackManifest& manifest, PackState& state) {
    auto resolution = plan_sync(manifest, state, PackSelection{}, PlanSwitches{});
    state.items = std::move(resolution.choices);
    state.seen_items = std::move(resolution.seen);
    state.manual.clear();
}

// ---- Item overrides ------------------------------------------------------------------------

bool override_is_valid(const ItemOverride& item_override) {
    const auto& path = item_override.path;
    if (!check_relative_path(path)) return false;
    if (!path.starts_with("mods/")) return false;
    auto name = std::string_view(path).substr(5);
    if (name.empty() || name.find('/') != std::string_view::npos || !ends_with_ignoring_ascii_case(name, ".jar"))
        return false;
    if (!text::folded_hex(item_override.sha1, 40)) return false;
    if (item_override.sha512 && !text::folded_hex(*item_override.sha512, 128)) return false;
    if (!item_override.url.starts_with(modrinth_file_host)) return false;
    for (std::size_t at = 0; at < item_override.url.size();)
        if (text::is_unicode_space(text::next_scalar(item_override.url, at))) return false;
    return true;
}

pack::PackFile override_file(const ItemOverride& item_override) {
    pack::PackFile file;
    file.path = item_override.path;
    file.hashes.sha1 = ascii_lower(item_override.sha1);
    if (item_override.sha512) file.hashes.sha512 = ascii_lower(*item_override.sha512);
    file.downloads = {item_override.url};
    file.file_size = item_override.size;
    return file;
}

std::map<std::string, ItemOverride> effective_overrides(const PackManifest& manifest, const PackState& state,
                                                        const std::function<bool(std::string_view)>& is_reverted) {
    std::map<std::string, ItemOverride> honoured;
    std::set<std::string> taken_paths;
    for (const auto& [id, item_override] : state.overrides) {
        const pack::PackItem* item = nullptr;
        for (const auto& candidate : manifest.zorvanta.items)
            if (candidate.id == id) {
                item = &candidate;
                break;
            }
        if (!item || is_reverted(id) || is_special_item(id) || !override_is_valid(item_override)) continue;
        auto lowered = ascii_lower(item_override.path);
        bool clashes = false;
        for (const auto& file : manifest.files)
            if (same_ignoring_ascii_case(file.path, lowered) && !same_ignoring_ascii_case(file.path, item->path))
                clashes = true;
        if (clashes || !taken_paths.insert(lowered).second) continue;
        honoured.emplace(id, item_override);
    }
    return honoured;
}

// ---- Wanted files --------------------------------------------------------------------------

std::string_view to_word(Category category) {
    switch (category) {
        case Category::Mods: return "mods";
        case Category::ResourcePacks: return "resourcePacks";
        case Category::ShaderPacks: return "shaderPacks";
        case Category::Configs: return "configs";
        case Category::Other: return "other";
    }
    return "other";
}

bool glob_match(std::string_view pattern_text, std::string_view path_text) {
    std::u32string pattern;
    std::u32string path;
    for (std::size_t at = 0; at < pattern_text.size();) pattern.push_back(text::next_scalar(pattern_text, at));
    for (std::size_t at = 0; at < path_text.size();) path.push_back(text::next_scalar(path_text, at));
    const std::size_t columns = path.size() + 1;
    // 0: not worked out, 1: no match, 2: match.
    std::vector<std::uint8_t> memo((pattern.size() + 1) * columns, 0);
    std::function<bool(std::size_t, std::size_t)> match = [&](std::size_t p, std::size_t s) -> bool {
        auto& known = memo[p * columns + s];
        if (known != 0) return known == 2;
        bool result = false;
        if (p == pattern.size()) {
            result = s == path.size();
        } else if (pattern[p] == U'*' && p + 1 < pattern.size() && pattern[p + 1] == U'*') {
            const std::size_t next = p + 2;
            if (next < pattern.size() && pattern[next] == U'/') result = match(next + 1, s);
            for (std::size_t k = s; !result && k <= path.size(); ++k) result = match(next, k);
        } else if (pattern[p] == U'*') {
            for (std::size_t k = s; !result && k <= path.size(); ++k) {
                result = match(p + 1, k);
                if (k < path.size() && path[k] == U'/') break;
            }
        } else if (pattern[p] == U'?') {
            result = s < path.size() && path[s] != U'/' && match(p + 1, s + 1);
        } else {
            result = s < path.size() && path[s] == pattern[p] && match(p + 1, s + 1);
        }
        known = result ? 2 : 1;
        return result;
    };
    return match(0, 0);
}

std::map<std::string, bool> group_states(const ZorvantaExtension& extension, const std::optional<PackState>& state,
                                         const std::optional<PackSelection>& selection) {
    std::map<std::string, bool> states;
    for (const auto& group : extension.optional_groups) {
        bool on = group.default_enabled;
        if (state)
            if (auto found = state->groups.find(group.id); found != state->groups.end()) on = found->second;
        if (selection)
            if (auto found = selection->groups.find(group.id); found != selection->groups.end()) on = found->second;
        states[group.id] = on;
    }
    return states;
}

std::vector<WantedFile> wanted_files(const PackManifest& manifest, const std::set<std::string>& enabled,
                                     const std::map<std::string, bool>& group_states,
                                     const std::map<std::string, pack::PackFile>& replacements,
                                     const std::map<std::string, std::string>& stand_ins) {
    const auto& extension = manifest.zorvanta;
    std::unordered_map<std::string_view, const pack::PackItem*> item_at;
    for (const auto& item : extension.items) item_at.try_emplace(item.path, &item);
    std::unordered_map<std::string_view, std::vector<std::string_view>> groups_of;
    for (const auto& group : extension.optional_groups)
        for (const auto& path : group.files) groups_of[path].push_back(group.id);

    std::vector<WantedFile> wanted;
    for (const auto& file : manifest.files) {
        if (file.env && file.env->client == pack::EnvSupport::Unsupported) continue;
        WantedFile entry{file, pack::FilePolicy::Overwrite, std::nullopt};
        if (auto item = item_at.find(file.path); item != item_at.end()) {
            const auto& id = item->second->id;
            if (!enabled.contains(id) || stand_ins.contains(id)) continue;
            if (auto replacement = replacements.find(id); replacement != replacements.end())
                entry.file = replacement->second;
            entry.item = id;
        } else if (auto groups = groups_of.find(file.path); groups != groups_of.end()) {
            bool any_on = false;
            for (auto group : groups->second)
                if (auto found = group_states.find(std::string(group)); found != group_states.end() && found->second)
                    any_on = true;
            if (!any_on) continue;
        }
        entry.policy = extension.config_policy.default_policy;
        for (const auto& rule : extension.config_policy.rules)
            if (glob_match(rule.glob, entry.file.path)) {
                entry.policy = rule.policy;
                break;
            }
        wanted.push_back(std::move(entry));
    }
    return wanted;
}

DownloadEstimate download_estimate(const PackManifest& manifest, const std::optional<PackState>& state) {
    auto resolution = plan_sync(manifest, state, std::nullopt, PlanSwitches{});
    std::set<std::string> enabled;
    for (const auto& status : resolution.items)
        if (status.enabled) enabled.insert(status.id);
    auto groups = group_states(manifest.zorvanta, state, std::nullopt);
    std::map<std::string, pack::PackFile> replacements;
    if (state)
        for (const auto& [id, item_override] :
             effective_overrides(manifest, *state, [](std::string_view) { return false; }))
            replacements.emplace(id, override_file(item_override));

    DownloadEstimate estimate;
    for (const auto& entry : wanted_files(manifest, enabled, groups, replacements, {})) {
        if (state) {
            auto sha1 = text::folded_hex(entry.file.hashes.sha1, 40);
            auto recorded = state->files.find(entry.file.path);
            if (sha1 && recorded != state->files.end() && !recorded->second.disabled &&
                recorded->second.sha1.size() == 40 && ascii_lower(recorded->second.sha1) == *sha1)
                continue;
        }
        ++estimate.files;
        estimate.bytes += entry.file.file_size;
    }
    return estimate;
}

SwitchPackCounts switch_pack_counts(const PackManifest& manifest, const std::optional<PackState>& arriving,
                                    bool first_visit) {
    SwitchPackCounts counts;
    auto resolution = plan_sync(manifest, arriving, std::nullopt, PlanSwitches{});
    for (const auto& status : resolution.items) {
        if (status.is_new) ++counts.new_items;
        if (!status.selected || status.library || status.is_new) continue;
        ++counts.selected_items;
        if (first_visit && arriving)
            if (auto carried = arriving->items.find(status.id); carried != arriving->items.end() && carried->second)
                ++counts.carried_choices;
    }
    counts.download = download_estimate(manifest, arriving);
    return counts;
}

Category category_of(std::string_view path) {
    auto lowered = ascii_lower(path);
    std::string_view rest = lowered;
    if (rest.starts_with('/')) rest.remove_prefix(1);
    if (!lowered.starts_with('/'))
        if (auto slash = rest.find('/'); slash != std::string_view::npos) {
            auto first = rest.substr(0, slash);
            if (first == "mods") return Category::Mods;
            if (first == "resourcepacks") return Category::ResourcePacks;
            if (first == "shaderpacks") return Category::ShaderPacks;
            if (first == "config" || first == "defaultconfigs") return Category::Configs;
            return Category::Other;
        }
    for (std::string_view extension : {".txt", ".json", ".json5", ".toml", ".properties", ".cfg", ".yml", ".yaml"})
        if (rest.ends_with(extension)) return Category::Configs;
    return Category::Other;
}

std::optional<std::string> owner_item(const ZorvantaExtension& extension, std::string_view path,
                                      const InstalledFile& installed) {
    if (installed.item) {
        for (const auto& item : extension.items)
            if (item.id == *installed.item) return item.id;
        return std::nullopt;
    }
    for (const auto& item : extension.items)
        if (item.path == path) return item.id;
    return std::nullopt;
}

}  // namespace zr_content::sync

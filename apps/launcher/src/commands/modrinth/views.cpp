#include "commands/modrinth/views.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"
#include "zr_mc/addons/icons.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/modrinth.hpp"

namespace zorvanta_launcher_lib::commands::modrinth {

namespace fs = std::filesystem;

std::expected<AddonContext, error::CmdError> addon_context(const fs::path& data_dir, std::string_view instance_id) {
    auto instances = data_dir / "instances";
    auto game_dir = zr_mc::gamefiles::instance_game_dir(instances, instance_id);
    if (!game_dir)
        // The only failure is an unsafe id, which the game-file errors' mapper words this way.
        return std::unexpected(error::CmdError::make(
            "OYUN",
            error::pick("Something went wrong while getting the game ready. Try again.",
                        "Oyun hazırlanırken bir sorun oluştu. Tekrar dene."),
            zr_mc::to_string(game_dir.error())));
    return AddonContext{*game_dir, instances / std::string(instance_id) / ".launcher" / "addons.json",
                        data_dir / "cache" / "modrinth" / "icons"};
}

std::set<std::string> read_pack_state(const fs::path& game_dir) {
    std::ifstream in(game_dir / ".zorvanta" / "pack-state.json", std::ios::binary);
    if (!in) return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto document = zr_json::parse_strict(text);
    if (!document || !document->is_object()) return {};
    auto files = document->find("files");
    if (files == document->end() || !files->is_object()) return {};
    std::set<std::string> paths;
    for (auto it = files->begin(); it != files->end(); ++it) paths.insert(it.key());
    return paths;
}

LoaderFilter loader_filter(const zr_mc::instance::Instance& instance, std::optional<AddonKind> kind) {
    LoaderFilter filter;
    filter.game_versions.push_back(instance.mc_version);
    if (kind.value_or(AddonKind::Mods) == AddonKind::Mods)
        filter.loaders = zr_mc::modrinth::accepted_loaders(instance.loader.kind, instance.mc_version);
    return filter;
}

namespace {

// The add-on's path as the pack and the mod sets record it: its folder, a slash and the file
// name without a final ".disabled" (a turned-off file is still the pack's file).
std::string addon_path(const zr_mc::addons::AddonEntry& addon) {
    std::string_view folder = "mods";
    switch (addon.kind) {
        case zr_mc::gamefiles::fsops::ImportKind::Mod: folder = "mods"; break;
        case zr_mc::gamefiles::fsops::ImportKind::ResourcePack: folder = "resourcepacks"; break;
        case zr_mc::gamefiles::fsops::ImportKind::ShaderPack: folder = "shaderpacks"; break;
    }
    std::string_view name = addon.file_name;
    if (name.ends_with(".disabled")) name.remove_suffix(std::string_view(".disabled").size());
    return std::string(folder) + "/" + std::string(name);
}

}  // namespace

std::vector<std::string> update_selection(const std::vector<zr_mc::addons::AddonEntry>& addons,
                                          const std::vector<std::string>& requested,
                                          const std::set<std::string>& pack_files) {
    std::vector<std::string> versions;
    for (const auto& addon : addons) {
        if (!requested.empty() && std::find(requested.begin(), requested.end(), addon.file_name) == requested.end())
            continue;
        if (pack_files.contains(addon_path(addon))) continue;
        if (!addon.update) continue;
        versions.push_back(addon.update->version_id);
    }
    return versions;
}

std::vector<ContentEntryView> annotate_scan(std::vector<zr_mc::addons::AddonEntry> addons,
                                            const std::set<std::string>& pack_files,
                                            const std::map<std::string, modsets::SetBadgeView>& set_files,
                                            const std::set<std::string>& overlay_jars,
                                            const fs::path& icon_cache) {
    std::vector<ContentEntryView> views;
    views.reserve(addons.size());
    for (auto& addon : addons) {
        if (addon.kind == zr_mc::gamefiles::fsops::ImportKind::Mod && overlay_jars.contains(addon.file_name)) continue;
        ContentEntryView view;
        const auto path = addon_path(addon);
        view.from_pack = pack_files.contains(path);
        if (auto set = set_files.find(path); set != set_files.end()) view.mod_set = set->second;
        if (view.from_pack || view.mod_set) addon.update.reset();
        if (addon.source)
            if (auto icon = zr_mc::addons::cached_project_icon(icon_cache, addon.source->project_id))
                view.icon_path = icon->string();
        view.entry = std::move(addon);
        views.push_back(std::move(view));
    }
    return views;
}

}  // namespace zorvanta_launcher_lib::commands::modrinth

#include "commands/modrinth/views.hpp"

#include <fstream>
#include <iterator>

#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"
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

}  // namespace zorvanta_launcher_lib::commands::modrinth

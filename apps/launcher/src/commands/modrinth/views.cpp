#include "commands/modrinth/views.hpp"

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

LoaderFilter loader_filter(const zr_mc::instance::Instance& instance, std::optional<AddonKind> kind) {
    LoaderFilter filter;
    filter.game_versions.push_back(instance.mc_version);
    if (kind.value_or(AddonKind::Mods) == AddonKind::Mods)
        filter.loaders = zr_mc::modrinth::accepted_loaders(instance.loader.kind, instance.mc_version);
    return filter;
}

}  // namespace zorvanta_launcher_lib::commands::modrinth

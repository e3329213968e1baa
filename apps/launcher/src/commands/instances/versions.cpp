#include "commands/instances/versions.hpp"

#include "commands/content/recommended.hpp"
#include "commands/launch/run.hpp"
#include "state/app_state.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/loaders/listing.hpp"

namespace zorvanta_launcher_lib::commands::instances {

namespace asio = boost::asio;
using error::CmdError;
using zr_mc::version::manifest::VersionType;

namespace {

std::string_view version_kind_word(VersionType type) {
    switch (type) {
        case VersionType::Release: return "release";
        case VersionType::Snapshot: return "snapshot";
        case VersionType::OldBeta: return "oldBeta";
        case VersionType::OldAlpha: return "oldAlpha";
        case VersionType::Other: return "snapshot";
    }
    return "snapshot";
}

}  // namespace

std::vector<McVersionView> mc_version_views(const zr_mc::version::manifest::VersionManifest& manifest,
                                            const std::string& recommended) {
    std::vector<McVersionView> views;
    views.reserve(manifest.versions.size());
    for (const auto& entry : manifest.versions)
        views.push_back({entry.id, std::string(version_kind_word(entry.type)), entry.release_time, entry.id == recommended});
    return views;
}

asio::awaitable<std::expected<zr_mc::version::manifest::VersionManifest, zr_mc::Error>> version_manifest_or_kept(
    std::shared_ptr<state::AppState> state) {
    const auto game = launch::launch_game_paths(*state);
    auto online = zr_mc::version::manifest::fetch_version_manifest(game, false);
    auto manifest = co_await std::move(online);
    if (!manifest && manifest.error().is_network()) {
        auto offline = zr_mc::version::manifest::fetch_version_manifest(game, true);
        manifest = co_await std::move(offline);
    }
    co_return manifest;
}

asio::awaitable<std::expected<std::vector<McVersionView>, CmdError>> game_versions(std::shared_ptr<state::AppState> state) {
    auto fetching = version_manifest_or_kept(state);
    auto manifest = co_await std::move(fetching);
    if (!manifest) co_return std::unexpected(CmdError::from_mc_error(manifest.error()));
    co_return mc_version_views(*manifest, content::recommended_minecraft_version(state));
}

asio::awaitable<std::expected<std::vector<LoaderVersionView>, CmdError>> loader_versions_of(
    std::shared_ptr<state::AppState> state, zr_mc::loaders::LoaderKind loader, std::string mc_version) {
    if (loader == zr_mc::loaders::LoaderKind::Vanilla) co_return std::vector<LoaderVersionView>{};
    const auto game = launch::launch_game_paths(*state);
    auto listing = zr_mc::loaders::listing::loader_versions(game, std::move(mc_version), loader);
    auto listed = co_await std::move(listing);
    if (!listed) co_return std::unexpected(CmdError::from_mc_error(listed.error()));
    std::vector<LoaderVersionView> views;
    views.reserve(listed->size());
    for (auto& entry : *listed) views.push_back({std::move(entry.version), entry.stable});
    co_return views;
}

}  // namespace zorvanta_launcher_lib::commands::instances

// The choices of the new-instance form: the game's versions and a loader's versions.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "error/cmd_error.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.instances.hpp"
#include "zr_api/types/zr_mc.loaders.hpp"
#include "zr_mc/version/manifest.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::instances {

// One view per manifest entry in the manifest's order; only the entry named `recommended`
// (exactly) is marked.
std::vector<McVersionView> mc_version_views(const zr_mc::version::manifest::VersionManifest& manifest,
                                            const std::string& recommended);

// The game's version manifest; the kept copy alone when the network fails, whose failure is then
// the one answered.
boost::asio::awaitable<std::expected<zr_mc::version::manifest::VersionManifest, zr_mc::Error>> version_manifest_or_kept(
    std::shared_ptr<state::AppState> state);

// The manifest (the kept copy when the network fails), as views.
boost::asio::awaitable<std::expected<std::vector<McVersionView>, error::CmdError>> game_versions(
    std::shared_ptr<state::AppState> state);
// The loader's versions for the game version; none for vanilla.
boost::asio::awaitable<std::expected<std::vector<LoaderVersionView>, error::CmdError>> loader_versions_of(
    std::shared_ptr<state::AppState> state, zr_mc::loaders::LoaderKind loader, std::string mc_version);

}  // namespace zorvanta_launcher_lib::commands::instances

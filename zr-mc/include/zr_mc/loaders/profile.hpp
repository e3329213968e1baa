// A loader's identity on disk (the version folder its profile lives in) and the Fabric and Quilt
// profiles, which their metadata services publish ready-made: fetched, rewritten to inherit
// from the game version and written as versions/<id>/<id>.json.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "zr_mc/error.hpp"
#include "zr_mc/loaders.hpp"
#include "zr_mc/version/model.hpp"

namespace zr_mc::paths {
struct GamePaths;
}
namespace zr_mc::install {
struct InstallContext;
}

namespace zr_mc::loaders {

// "Vanilla", "Fabric", "Quilt", "Forge", "NeoForge".
std::string_view display_name(LoaderKind kind);

// The loader version as installs use it: trimmed; Forge (and NeoForge on 1.20.1) loses a
// leading "<game>-", Forge keeps only what comes before its next "-". Empty for Vanilla.
// Refuses an empty text and one holding white space, a control character, "/", ":" or "\".
std::expected<std::string, Error> normalize_loader_version(LoaderKind kind, std::string_view game,
                                                           std::string_view loader);

// The version folder of the installed loader profile: "fabric-loader-{loader}-{game}",
// "quilt-loader-{loader}-{game}", "{game}-forge-{loader}", "{game}-neoforge-{loader}" on 1.20.1
// and "neoforge-{loader}" otherwise; the game version itself for Vanilla.
std::expected<std::string, Error> profile_version_id(LoaderKind kind, std::string_view game, std::string_view loader);

// The installed profile when its id, its parent and its main class say it belongs here.
boost::asio::awaitable<std::optional<version::model::VersionJson>> check_existing_profile(
    const paths::GamePaths& context, std::string id, std::string game);

// Writes a loader profile's text as versions/<id>/<id>.json, replacing it atomically. Blocking.
std::expected<void, Error> write_loader_profile(const std::filesystem::path& data_dir, const std::string& id,
                                                std::string_view text);

// Makes sure versions/<id>/<id>.json holds the Fabric or Quilt profile of this loader version.
// A usable profile is kept as it is offline or on a size-only check; otherwise it is fetched
// again (a service out of reach keeps the installed one).
boost::asio::awaitable<std::expected<void, Error>> ensure_loader_profile(const paths::GamePaths& context,
                                                                         const install::InstallContext& options,
                                                                         LoaderKind kind, std::string game,
                                                                         std::string loader, std::string id);

}  // namespace zr_mc::loaders

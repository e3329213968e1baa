// A version folded with every version it inherits from, and the loading of that chain.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_mc/error.hpp"
#include "zr_mc/version/manifest.hpp"
#include "zr_mc/version/model.hpp"

namespace zr_mc::paths {
struct GamePaths;
}

namespace zr_mc::version::resolve {

struct ResolvedVersion {
    std::string id;
    std::vector<std::string> chain;  // requested version first, root last
    std::string jar;                 // the version whose client jar is run
    std::optional<model::Artifact> client;
    std::optional<std::string> client_source;  // the id whose downloads gave `client`
    std::string version_type;
    std::string main_class;
    std::optional<manifest::Instant> release_time;
    model::Arguments arguments;
    std::optional<std::string> minecraft_arguments;
    std::vector<model::Library> libraries;
    std::optional<model::AssetIndexInfo> asset_index;
    std::optional<std::string> assets;
    std::optional<model::JavaVersionInfo> java_version;
    std::optional<model::LoggingInfo> logging;
};

// One step of the fold: the child over everything merged above it.
model::VersionJson inherit(model::VersionJson child, model::VersionJson parent);
// Folds a chain (requested document first) into one version.
std::expected<ResolvedVersion, Error> merge_chain(std::vector<model::VersionJson> chain);

// The library's identity for replacement: group:artifact[:classifier], or the name as written.
std::string library_key(const model::Library& library);

// The document on disk, or nothing when there is none.
boost::asio::awaitable<std::expected<std::optional<model::VersionJson>, Error>> read_installed_version_json(
    const paths::GamePaths& context, std::string id);
// The document of one version, fetched first when the manifest lists it.
boost::asio::awaitable<std::expected<model::VersionJson, Error>> ensure_version_json(
    const paths::GamePaths& context, std::string id, const manifest::VersionManifest* manifest);
// Loads the version and its ancestors (at most 16) and merges them.
boost::asio::awaitable<std::expected<ResolvedVersion, Error>> resolve_version(
    const paths::GamePaths& context, std::string id, const manifest::VersionManifest* manifest);

}  // namespace zr_mc::version::resolve

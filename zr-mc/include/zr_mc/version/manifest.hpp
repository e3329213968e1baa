// The game's version manifest (every version with the address and digest of its document),
// its offline cache, the lenient reading of release times, and a mod loader's list of game
// versions.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_mc/error.hpp"

namespace zr_mc::paths {
struct GamePaths;
}

namespace zr_mc::version::manifest {

enum class VersionType : std::uint8_t { Release, Snapshot, OldBeta, OldAlpha, Other };

struct LatestVersions {
    std::string release;
    std::string snapshot;
};

struct ManifestVersion {
    std::string id;
    VersionType type = VersionType::Other;
    std::string url;
    std::string time;
    std::string release_time;
    std::string sha1;
    std::uint32_t compliance_level = 0;
};

struct VersionManifest {
    LatestVersions latest;
    std::vector<ManifestVersion> versions;  // newest first

    const ManifestVersion* find(std::string_view id) const;
};

struct Instant {
    std::int64_t seconds = 0;  // since the Unix epoch, UTC
    std::uint32_t nanos = 0;
    auto operator<=>(const Instant&) const = default;
};

std::expected<VersionManifest, Error> parse_version_manifest(std::string_view bytes);

// RFC 3339, an offset written without its colon, or a civil date and time taken as UTC.
std::optional<Instant> parse_release_time(std::string_view text);

// The trimmed `version` of every entry of a loader's game-version list that reads.
std::expected<std::vector<std::string>, Error> parse_game_version_list(std::string_view text);

// The manifest from the network, kept as meta/version_manifest_v2.json; the kept copy when
// the network fails or `offline` is set.
boost::asio::awaitable<std::expected<VersionManifest, Error>> fetch_version_manifest(const paths::GamePaths& context,
                                                                                     bool offline);

}  // namespace zr_mc::version::manifest

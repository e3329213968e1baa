// Which versions of a mod loader exist for one Minecraft version: read from each loader's own
// metadata service, cached per loader and game version in the data folder, and answered from
// that copy when the service cannot be reached.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_api/types/zr_mc.loaders.hpp"
#include "zr_mc/error.hpp"
#include "zr_mc/game_paths.hpp"

namespace zr_mc::loaders::listing {

struct VersionEntry {
    std::string version;
    bool stable = false;
    bool recommended = false;
    std::optional<std::string> maven;  // the full Maven version when it differs
    bool operator==(const VersionEntry&) const = default;
};

struct LoaderVersion {
    std::string version;
    bool stable = false;
    bool recommended = false;
    bool operator==(const LoaderVersion&) const = default;
};

// What a NeoForge version of one Minecraft version looks like: its start, and the text after
// a "+" (none: the version has no "+").
struct NeoForgePrefix {
    std::string prefix;
    std::optional<std::string> suffix;
    bool operator==(const NeoForgePrefix&) const = default;
};

// The loader version order: < 0, 0, > 0 (greater is newer).
int compare_loader_versions(std::string_view left, std::string_view right);

// A Fabric or Quilt loader list: entries that do not read are dropped; a body that is not a
// JSON array fails.
std::expected<std::vector<VersionEntry>, Error> parse_meta_versions(std::string_view body);
// The texts of <versions><version> elements, in document order.
std::expected<std::vector<std::string>, Error> parse_maven_metadata(std::string_view text);
// The promotions map of Forge's promotions file; empty (after a warning) when it does not read.
std::map<std::string, std::string> read_promotions(std::string_view body);

std::vector<VersionEntry> forge_versions(const std::vector<std::string>& texts,
                                         const std::map<std::string, std::string>& promotions,
                                         std::string_view minecraft);
std::optional<NeoForgePrefix> neoforge_version_prefix(std::string_view minecraft);
bool neoforge_version_fits(std::string_view version, const NeoForgePrefix& prefix);
std::vector<VersionEntry> neoforge_versions(const std::vector<std::string>& texts, std::string_view minecraft);
std::vector<VersionEntry> neoforge_legacy_versions(const std::vector<std::string>& texts, std::string_view minecraft);
// Repeats dropped, newest first; with `mark_recommended` the newest stable entry is recommended.
std::vector<VersionEntry> finish_version_list(std::vector<VersionEntry> entries, bool mark_recommended);

// <data folder>/meta/loaders/<kind>/<minecraft>.json, once the version is a safe file name.
std::expected<std::filesystem::path, Error> loader_cache_path(const std::filesystem::path& data_dir,
                                                              LoaderKind kind, std::string_view minecraft);
// The base address with each segment appended, percent-encoded.
std::expected<std::string, Error> meta_url(std::string_view base, const std::vector<std::string>& segments);

// The kept copy's text: {"format":1,"versions":[...]}, each entry's keys in the order version,
// stable, recommended, maven (only when there is one).
std::string cached_loader_versions_text(const std::vector<VersionEntry>& entries);
// The versions of a kept copy; none unless it is exactly a copy of format 1.
std::optional<std::vector<VersionEntry>> parse_cached_loader_versions(std::string_view text);
// Replaces the kept copy through a temporary sibling. Blocking.
std::expected<void, Error> write_cached_loader_versions(const std::filesystem::path& path,
                                                        const std::vector<VersionEntry>& entries);

// The kept copy; none when there is none or it does not read.
boost::asio::awaitable<std::optional<std::vector<VersionEntry>>> read_cached_loader_versions(
    std::string minecraft, const paths::GamePaths& context, LoaderKind kind);
// Fetched (and kept), or the kept copy when the fetch fails; the offline kind when a network
// failure meets no copy.
boost::asio::awaitable<std::expected<std::vector<VersionEntry>, Error>> fetch_loader_versions(
    LoaderEndpoints endpoints, std::string minecraft, const paths::GamePaths& context, LoaderKind kind);
// The versions for the (trimmed) Minecraft version, newest first.
boost::asio::awaitable<std::expected<std::vector<LoaderVersion>, Error>> loader_versions(
    const paths::GamePaths& context, std::string minecraft, LoaderKind kind);

}  // namespace zr_mc::loaders::listing

// The launcher's own Java runtimes from Mojang's runtime index: the index and its cache, the
// build manifests, laying a build's files down, the store under runtimes/, the update
// schedule, and making one component's runtime present and current.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zr_mc/error.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/java/detect.hpp"
#include "zr_net/download.hpp"

namespace zr_mc::java::runtime {

using paths::GamePaths;
using paths::OsKind;
using paths::Platform;

// A file to download.
struct RemoteFile {
    std::string sha1;
    std::uint64_t size = 0;
    std::string url;
};

struct RuntimeVersion {
    std::string name;
    std::string released;
};

struct RuntimeEntry {
    RemoteFile manifest;
    RuntimeVersion version;
};

// platform key -> component -> builds, both maps in byte order.
using RuntimeIndex = std::map<std::string, std::map<std::string, std::vector<RuntimeEntry>>>;

struct RuntimeDownloads {
    RemoteFile raw;
};

struct RuntimeFile {
    std::string type;  // "file", "directory", "link" or something this launcher passes over
    bool executable = false;
    std::optional<RuntimeDownloads> downloads;
    std::optional<std::string> target;
};

struct RuntimeManifest {
    std::map<std::string, RuntimeFile> files;
};

// The completion marker of a runtime folder, written last.
struct RuntimeMarker {
    std::string component;
    std::string platform;
    std::string version;
    std::string manifest_sha1;
    bool operator==(const RuntimeMarker&) const = default;
};

struct StagedBuild {
    std::string version;
    std::string manifest_sha1;
};

struct SwapOutcome {
    enum class Kind { Swapped, NothingStaged, InUse };
    Kind kind = Kind::NothingStaged;
    std::string version;  // Swapped
};
std::string_view to_string(SwapOutcome::Kind kind);

struct EnsureOptions {
    zr_net::download::ProgressSink progress;
    zr_net::download::CancelToken cancel;
    bool prefer_installed = false;
    bool offline = false;
};

inline constexpr std::string_view marker_file_name = ".zorvanta-runtime.json";
inline constexpr std::string_view manifest_file_name = ".zorvanta-manifest.json";

// ---- Index -------------------------------------------------------------------------------

// Entries that do not read are dropped; anything wrong above them fails the whole body.
std::expected<RuntimeIndex, Error> parse_runtime_index(std::string_view body);
std::filesystem::path runtime_index_cache_path(const std::filesystem::path& data_dir);
boost::asio::awaitable<std::expected<RuntimeIndex, Error>> download_runtime_index(GamePaths game);
// Online: a fresh download, the cache when it fails. Offline: the cache only.
boost::asio::awaitable<std::expected<RuntimeIndex, Error>> fetch_runtime_index(GamePaths game, bool offline);

// ---- Manifest ----------------------------------------------------------------------------

// Strict: any fault fails the whole manifest.
std::expected<RuntimeManifest, Error> parse_runtime_manifest(std::string_view body);
// Fetches the manifest into <folder>/.zorvanta-manifest.json (kept there) and reads it.
boost::asio::awaitable<std::expected<RuntimeManifest, Error>> fetch_runtime_manifest(
    GamePaths game, RemoteFile manifest, std::filesystem::path folder, zr_net::download::CancelToken cancel);

// ---- File installation -------------------------------------------------------------------

enum class CheckLevel { Full, SizeOnly };

// Lays a manifest down under `folder`: folders, files (downloaded unless in place), execute
// bits and links. Link targets must stay inside `folder`; nothing follows a link to write.
boost::asio::awaitable<std::expected<void, Error>> install_runtime_files(
    zr_net::download::ProgressSink progress, std::filesystem::path folder, GamePaths game,
    RuntimeManifest manifest, zr_net::download::CancelToken cancel, CheckLevel check);

// Whether a link at `link` (relative to the runtime folder `root`) with `target` stays
// inside `root`.
bool link_stays_inside(std::string_view link, std::string_view target);

// ---- Store -------------------------------------------------------------------------------

std::expected<std::filesystem::path, Error> runtime_dir(const std::filesystem::path& root, std::string_view component,
                                                        std::string_view platform);
std::vector<std::string> platform_key(const Platform& platform);
std::optional<std::uint32_t> component_major_version(std::string_view component);

std::optional<RuntimeMarker> parse_marker(std::string_view body);
std::string marker_json(const RuntimeMarker& marker);
boost::asio::awaitable<std::optional<RuntimeMarker>> read_marker(std::filesystem::path folder);
boost::asio::awaitable<std::expected<void, Error>> write_marker(std::filesystem::path folder, RuntimeMarker marker);

std::filesystem::path runtime_java_path(const std::filesystem::path& folder, OsKind os);
JavaInstall managed_java(const std::filesystem::path& folder, OsKind os, std::string_view component,
                         std::string_view platform, std::string_view version);
std::optional<Arch> platform_key_arch(std::string_view key);
boost::asio::awaitable<std::optional<JavaInstall>> installed_runtime(std::filesystem::path root, Platform platform,
                                                                     std::string component);
std::optional<std::pair<std::string, std::string>> is_managed_runtime_path(const std::filesystem::path& root,
                                                                           const std::filesystem::path& path);

// ---- Swap wrappers -----------------------------------------------------------------------

boost::asio::awaitable<std::expected<SwapOutcome, Error>> apply_staged_runtime(std::filesystem::path folder);
boost::asio::awaitable<void> finish_interrupted_update(std::filesystem::path folder);

// ---- Update schedule ---------------------------------------------------------------------

struct UpdateSchedule {
    std::optional<std::int64_t> last_attempt;
    std::optional<std::int64_t> last_success;
    bool operator==(const UpdateSchedule&) const = default;
};

std::filesystem::path update_schedule_path(const std::filesystem::path& data_dir);
UpdateSchedule parse_update_schedule(std::string_view body);
UpdateSchedule read_update_schedule(const std::filesystem::path& data_dir);
std::expected<void, Error> write_update_schedule(const UpdateSchedule& schedule, const std::filesystem::path& data_dir);
bool update_check_due(const UpdateSchedule& schedule, std::int64_t now_ms);

// ---- Ensuring a runtime ------------------------------------------------------------------

// The first platform key of the host under which the index lists the component, with its
// first build.
std::optional<std::pair<std::string, RuntimeEntry>> select_runtime_entry(const RuntimeIndex& index,
                                                                          const Platform& platform,
                                                                          std::string_view component);

boost::asio::awaitable<std::expected<JavaInstall, Error>> ensure_runtime(GamePaths game, std::string component,
                                                                         EnsureOptions options);

}  // namespace zr_mc::java::runtime

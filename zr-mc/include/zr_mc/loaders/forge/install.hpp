// Installing Forge and NeoForge: the installer jar (fetched and checked against its published
// SHA-1), its install profile, the processors it runs in Java to make the loader's files, and
// the loader marker that records what the install made so that later starts need not run it.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "zr_mc/error.hpp"
#include "zr_mc/loaders.hpp"
#include "zr_mc/loaders/forge/libraries.hpp"
#include "zr_mc/version/model.hpp"

namespace zr_mc::paths {
struct GamePaths;
}
namespace zr_mc::install {
struct InstallContext;
}
namespace zr_mc::version::manifest {
struct VersionManifest;
}

namespace zr_mc::loaders::forge {

// ---- The install profile inside an installer jar ----

struct SidedValue {
    std::optional<std::string> client;
};

struct Processor {
    std::string jar;
    std::vector<std::string> classpath;
    std::vector<std::string> args;
    std::map<std::string, std::string> outputs;
    std::optional<std::vector<std::string>> sides;
};

struct ModernProfile {
    std::uint32_t spec = 0;
    std::optional<std::string> minecraft;
    std::optional<std::string> json;
    std::map<std::string, SidedValue> data;
    std::vector<Processor> processors;
    std::vector<version::model::Library> libraries;
};

struct LegacyInstall {
    std::string path;
    std::string file_path;
    std::optional<std::string> minecraft;
};

struct ModernInstall {
    ModernProfile profile;
    nlohmann::json version_json;
};
struct LegacyProfile {
    LegacyInstall install;
    nlohmann::json version_info;  // an object
};
using InstallProfile = std::variant<ModernInstall, LegacyProfile>;

struct InstallerContents {
    InstallProfile profile;
    std::set<std::string> maven_files;  // paths under "maven/" in the jar, without that prefix
};

// Reads install_profile.json; `entry` reads another member of the same jar (the version JSON),
// none when the jar has no such member.
using EntryReader = std::function<std::expected<std::optional<std::string>, Error>(const std::string& name)>;
std::expected<InstallProfile, Error> read_install_profile(std::string_view bytes, const EntryReader& entry);

// Opens the installer jar and reads its profile and the list of files it carries. Blocking.
std::expected<InstallerContents, Error> read_installer(const std::filesystem::path& jar);
boost::asio::awaitable<std::expected<InstallerContents, Error>> read_installer_async(std::filesystem::path jar);

// ---- Processor arguments ----

struct ArtifactValue {
    std::filesystem::path path;
};
struct LiteralValue {
    std::string text;
};
struct InstallerFileValue {
    std::string name;
};
using DataValue = std::variant<ArtifactValue, LiteralValue, InstallerFileValue>;
using DataEntries = std::vector<std::pair<std::string, DataValue>>;
using DataMap = std::unordered_map<std::string, std::string>;

// The file of a coordinate under the libraries folder; nothing is looked up on disk.
std::expected<std::filesystem::path, Error> artifact_path(std::string_view coordinate,
                                                          const std::filesystem::path& libraries);
std::expected<DataEntries, Error> parse_data_entries(const std::map<std::string, SidedValue>& data,
                                                     const std::filesystem::path& libraries);

struct RunValues {
    std::filesystem::path client_jar;
    std::string minecraft;
    std::optional<std::string> profile_minecraft;
    std::filesystem::path root;
    std::filesystem::path installer;
    std::filesystem::path libraries;
};
std::expected<DataMap, Error> build_data_map(const DataEntries& entries,
                                             const std::map<std::string, std::filesystem::path>& extracted,
                                             const RunValues& values);

// {key} takes a value of the map, '...' is copied as it is, "\" escapes one character.
std::expected<std::string, Error> expand_pattern(std::string_view pattern, const DataMap& map);

struct PreparedProcessor {
    std::string label;
    std::filesystem::path jar;
    std::vector<std::filesystem::path> classpath;
    std::vector<std::string> args;
    std::vector<std::pair<std::filesystem::path, std::string>> outputs;  // file, expected SHA-1
};
std::expected<PreparedProcessor, Error> prepare_processor(const Processor& processor, const DataMap& map,
                                                          const std::filesystem::path& libraries);

// "installertools (MCP_DATA)": the jar's artifact, with the argument after "--task".
std::string processor_label(const Processor& processor);
// Whether the processor runs for the client: no sides, or "client" among them.
bool runs_on_client(const Processor& processor);

// The Main-Class of a jar's manifest text; a continuation line starts with one space.
std::optional<std::string> read_main_class(std::string_view manifest);
// The Main-Class of a processor jar. Blocking.
std::expected<std::string, Error> processor_main_class(const std::filesystem::path& jar);

// The last 25 non-blank lines of the preferred stream (else the fallback), at most 4000 characters.
std::string output_tail(std::string_view preferred, std::string_view fallback);

// Writes a library file's SHA-1 and size into a version JSON's library at `index` (into its
// downloads.artifact when it has one); anything not shaped so is left alone.
void set_library_checksum(nlohmann::json& version, std::size_t index, const std::string& sha1, std::uint64_t size);

// ---- Old installers: one universal jar and checked libraries, no processors ----

struct CheckedLibrary {
    std::string path;  // under libraries/
    std::vector<std::string> urls;
    std::vector<std::string> checksums;  // accepted SHA-1 texts, lower case
    std::size_t index = 0;               // in the rewritten profile's libraries
};

struct LegacyPlan {
    std::string file_path;  // the universal jar's entry in the installer
    nlohmann::json profile;
    std::string universal_path;
    std::vector<CheckedLibrary> checked_libraries;
    std::size_t forge_index = 0;
};

nlohmann::json legacy_artifact_downloads(const std::string& universal_path);
std::expected<LegacyPlan, Error> run_legacy_forge_installer(const LegacyInstall& install, const nlohmann::json& version_info,
                                                            std::string_view id, std::string_view minecraft,
                                                            const GameServers& servers);
// The file's SHA-1 and size when it is a regular file whose SHA-1 is one of `checksums`. Blocking.
std::optional<std::pair<std::string, std::uint64_t>> existing_file_digest(const std::filesystem::path& path,
                                                                          const std::vector<std::string>& checksums);

// ---- The loader marker ----

inline constexpr const char* marker_file_name = "zorvanta-loader.json";

struct MarkerFile {
    std::string path;  // relative to the data folder, "/" between components
    std::string sha1;
    std::uint64_t size = 0;
};

struct Marker {
    std::uint32_t format = 1;
    LoaderKind kind = LoaderKind::Forge;
    std::string minecraft;
    std::string loader;
    std::vector<MarkerFile> files;
};

// Any text that is not exactly one marker object: none.
std::optional<Marker> parse_marker(std::string_view text);
std::string marker_text(const Marker& marker);
// versions/<id>/zorvanta-loader.json, replaced atomically. Blocking.
std::expected<void, Error> write_marker(const std::filesystem::path& root, std::string_view id, const Marker& marker);
boost::asio::awaitable<std::optional<Marker>> read_marker(std::filesystem::path root, std::string id);

enum class FileCheck : std::uint8_t { Presence, Size, Full };
// True when every file passes; a path that would leave the root fails.
boost::asio::awaitable<bool> verify_marker_files(std::filesystem::path root, std::vector<MarkerFile> files,
                                                 FileCheck mode);

// The path under the root with "/" between plain names; none outside it or for the root itself.
std::optional<std::string> relative_slash_path(const std::filesystem::path& root, const std::filesystem::path& path);

// ---- The install ----

struct LoaderRequest {
    std::string minecraft;
    std::string loader;  // normalised
    std::string id;
    LoaderKind kind = LoaderKind::Forge;
};

std::expected<MavenCoordinate, Error> installer_coordinate(const LoaderRequest& request,
                                                           std::string_view installer_version);
// "Forge 47.2.0 for Minecraft 1.20.1".
std::string loader_label(const LoaderRequest& request);

// How long one processor may run.
inline constexpr std::chrono::seconds processor_time_limit{1800};

struct ProcessorRun {
    std::filesystem::path root;  // absolute
    std::string minecraft;
    std::string id;
    const version::manifest::VersionManifest* manifest = nullptr;
    std::optional<std::string> profile_minecraft;
    std::filesystem::path installer;
    DataEntries data;
    std::vector<const Processor*> processors;  // the client's, in profile order
    std::uint64_t base = 0;
    std::uint64_t total = 0;
    std::chrono::steady_clock::duration time_limit = processor_time_limit;
};

// Runs the processors one after another in the instance's Java, each in its own process group
// in a work folder of its own; a step whose outputs already carry their digests is skipped.
// Answers every output path, in run order.
boost::asio::awaitable<std::expected<std::vector<std::filesystem::path>, Error>> run_processors(
    const paths::GamePaths& game, const install::InstallContext& options, ProcessorRun run);

// Makes sure the loader's profile and every file it needs are in the data folder; answers the
// version id of the profile. The game version underneath is installed by the caller. Installs
// of the same version id in one data folder run one at a time; a waiting one ends with the
// cancelled kind when its token fires.
boost::asio::awaitable<std::expected<std::string, Error>> ensure_forge_installed(const paths::GamePaths& game,
                                                                                 const install::InstallContext& options,
                                                                                 LoaderRequest request);

}  // namespace zr_mc::loaders::forge

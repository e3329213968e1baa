// Maven coordinates, the repository layout of library files, and the library plan of a
// resolved version: which files are fetched, which go on the class path and which jars hold
// native libraries to unpack. Every launch and installation plans through here.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_mc/error.hpp"
#include "zr_mc/version/model.hpp"
#include "zr_mc/version/rules.hpp"
#include "zr_net/download.hpp"

namespace zr_mc {
struct GameServers;
}
namespace zr_mc::version::resolve {
struct ResolvedVersion;
}

namespace zr_mc::loaders::forge {

struct MavenCoordinate {
    std::string group;
    std::string artifact;
    std::string version;
    std::optional<std::string> classifier;
    std::string extension = "jar";
};

// group:artifact:version[:classifier][@extension]; "maven coordinate `{}`" when unsafe.
std::expected<MavenCoordinate, Error> parse_coordinate(std::string_view text);
MavenCoordinate with_classifier(MavenCoordinate coordinate, std::string classifier);
std::string maven_path(const MavenCoordinate& coordinate);
std::string maven_url(std::string_view base, const MavenCoordinate& coordinate);

// The library's own repository (when given), then the game's library server, then Maven
// Central, each joined with `path`; no address twice.
std::vector<std::string> library_repositories(const GameServers& servers, const std::optional<std::string>& own_url,
                                              std::string_view path);

// One file of a library: its place under libraries/, where to fetch it, what it must be.
struct LibraryArtifact {
    std::optional<std::uint64_t> size;
    std::string path;
    std::vector<std::string> urls;  // empty: an installer makes the file; nothing fetches it
    std::optional<zr_net::hash::Checksum> checksum;
};

std::optional<LibraryArtifact> library_artifact(const GameServers& servers, const version::model::Library& library);
std::optional<std::string> natives_classifier(const version::model::Library& library,
                                              const version::rules::Platform& platform);
std::optional<LibraryArtifact> library_native_download(const GameServers& servers,
                                                       const version::model::Library& library,
                                                       const version::rules::Platform& platform);
std::optional<std::string> name_native_classifier(const version::model::Library& library);
bool native_classifier_fits(const version::rules::Platform& platform, std::string_view classifier);
// The library's extract exclusions, with "META-INF/" always among them.
std::vector<std::string> extract_exclusions(const version::model::Library& library);

zr_net::download::Download library_download(const LibraryArtifact& artifact, std::filesystem::path destination);

struct NativeJar {
    std::filesystem::path path;
    std::vector<std::string> exclude;
    bool flat = false;  // only native library files, each straight into the target folder
};

struct LibraryPlan {
    std::vector<std::filesystem::path> class_path;
    std::vector<zr_net::download::Download> downloads;
    std::vector<NativeJar> natives;
};

std::expected<LibraryPlan, Error> install_libraries(const std::filesystem::path& root, const GameServers& servers,
                                                    const version::resolve::ResolvedVersion& version,
                                                    const version::rules::Platform& platform);

// An installer's library list: elements that do not read are skipped with a warning.
std::vector<version::model::Library> read_installer_libraries(const std::vector<version::model::Json>& elements);

// The first word of a published checksum text when it is 40 hexadecimal digits, lower-cased.
std::optional<std::string> parse_sha1_text(std::string_view text);

}  // namespace zr_mc::loaders::forge

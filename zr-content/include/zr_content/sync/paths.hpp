// The one rule for relative paths that come from signed content or from a state file the
// launcher wrote into an instance, and the download addresses of a content file. Pure: no file
// system, no shared state.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zr_content/error.hpp"

namespace zr_content::sync {

// Longest relative path accepted, in bytes.
inline constexpr std::size_t max_relative_path_bytes = 512;

// Nothing for a safe path inside an instance folder; else the UnsafePath error with the reason
// of the first rule broken ("empty path", "path is too long", "absolute path", "backslash
// separator", "drive letter or stream separator", "control character", "relative path
// component", "empty path component", "component ends with a dot or space", "character not
// allowed on Windows", "reserved device name", "launcher-owned folder").
std::expected<void, Error> check_relative_path(std::string_view path);

// `root` with the path's components appended, once the path passed check_relative_path.
std::expected<std::filesystem::path, Error> join_relative(const std::filesystem::path& root, std::string_view path);

// check_relative_path, then only ASCII letters, digits, "-", ".", "_" and "/" ("character not
// allowed in a mirror path").
std::expected<void, Error> check_mirror_path(std::string_view path);

// A hexadecimal digest in canonical form: the text without surrounding Unicode white space must
// be exactly `length` hexadecimal digits; answered in ASCII lower case.
std::optional<std::string> folded_name(std::string_view text, std::size_t length);

// A downloadable file of the signed content index.
struct FileRef {
    std::vector<std::string> urls;  // absolute download addresses
    std::string sha256;
    std::optional<std::string> path;  // relative to a content mirror's base URL
    std::optional<std::string> sha1;
    std::uint64_t size = 0;
    bool operator==(const FileRef&) const = default;
};

// The download candidates of a file, best first: its mirror path resolved against each mirror
// base in order (when the path passes check_mirror_path), then each of its own `urls` that is
// an absolute http(s) address, as written. Duplicates stay; the list may be empty.
std::vector<std::string> mirror_url(const FileRef& file, std::span<const std::string> mirror_bases);

// One build of the in-game overlay mod as the content index publishes it.
struct OverlayJar {
    std::string minecraft;  // the Minecraft version it is built for
    std::string range;      // a Fabric version range of the Minecraft versions it also serves
    std::string version;    // the build's own version
    std::uint32_t proto = 0;  // the bridge protocol it speaks
    FileRef file;
    bool operator==(const OverlayJar&) const = default;
};

enum class OverlayJarFault : std::uint8_t { Minecraft, Range, Version, Proto, File };

std::string_view to_string(OverlayJarFault fault);

// The first fault of a published overlay jar, or nothing when it is usable.
std::optional<OverlayJarFault> check_mirror_file(const OverlayJar& jar);

// Of the first 32 published jars, those that speak `proto` and have no fault, the first per
// Minecraft version, in published order.
std::vector<const OverlayJar*> usable_overlay_jars(std::span<const OverlayJar> jars, std::uint32_t proto);

}  // namespace zr_content::sync

// Files taken out of a Forge or NeoForge installer jar: the files its processors need and the
// libraries it carries under maven/, each checked against its SHA-1 when one is given.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "zr_mc/error.hpp"

namespace zr_mc::loaders::forge {

struct InstallerFile {
    std::string name;  // the member's path in the jar, as the archive's index spells it
    std::filesystem::path target;
    std::optional<std::string> sha1;
};

struct ExtractedFile {
    std::filesystem::path path;
    std::string sha1;  // lowercase hexadecimal
    std::uint64_t size = 0;
};

// A member larger than this is refused rather than read into memory.
inline constexpr std::uint64_t installer_member_limit = 512ull << 20;

// Handles the entries in order, stopping at the first failure (earlier targets stay written).
// A target that already holds the member's bytes is left alone. Blocking.
std::expected<std::vector<ExtractedFile>, Error> extract_installer_files(const std::filesystem::path& jar,
                                                                         const std::vector<InstallerFile>& entries);

// The same on the runtime's blocking pool, for the loader installers. No entries: an empty list at
// once, without opening the jar. A job that cannot finish (it threw, or the runtime dropped it) is
// an archive error at the jar: "extraction task failed: {why}".
boost::asio::awaitable<std::expected<std::vector<ExtractedFile>, Error>> extract_installer_files_async(
    std::filesystem::path jar, std::vector<InstallerFile> entries);

}  // namespace zr_mc::loaders::forge

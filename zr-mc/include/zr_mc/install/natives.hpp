// Native libraries: the keyed folder a version's native set is unpacked into, the folders its
// JVM arguments expect there, and the unpacking of one jar.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_mc/error.hpp"
#include "zr_mc/loaders/forge/libraries.hpp"
#include "zr_mc/version/rules.hpp"
#include "zr_net/download.hpp"

namespace zr_mc::version::resolve {
struct ResolvedVersion;
}

namespace zr_mc::install::natives {

using loaders::forge::NativeJar;

// No single entry of a native jar may unpack to more than this.
inline constexpr std::uint64_t entry_size_limit = 256ull << 20;
// Nor may one jar unpack to more than this in all (a small archive can claim huge entries).
inline constexpr std::uint64_t jar_size_limit = 1ull << 30;

// "{id}-{first 10 hex digits of the SHA-1 of the set's fingerprint}".
std::string natives_key(const std::filesystem::path& root, const version::resolve::ResolvedVersion& version,
                        const version::rules::Platform& platform, const std::vector<NativeJar>& jars);
std::vector<std::string> natives_subdirs(const version::resolve::ResolvedVersion& version);
std::optional<std::string> library_path_subdir(const version::resolve::ResolvedVersion& version);
std::optional<std::string> natives_subdir_name(std::string_view text);
bool is_native_library_name(std::string_view file_name);

// Unpacks one jar into `target`; entries already in place (same length and CRC-32) are
// skipped. Entries that would leave the folder or exceed the size limit are refused. Blocking.
std::expected<void, Error> extract_natives(const NativeJar& jar, const std::filesystem::path& target);

// One version's native set: the folders its JVM arguments expect under `base`, then every jar
// unpacked into the target folder (`target_name` under `base`, or `base`), in order.
struct NativesJob {
    std::filesystem::path base;
    std::vector<std::string> folders;
    std::optional<std::string> target_name;
    std::vector<NativeJar> jars;
    zr_net::download::CancelToken cancel;
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;  // after each jar
};

// Stops at the first failure (folders already made stay); a cancelled job stops before the
// next jar. Blocking: run on the blocking pool.
std::expected<void, Error> run_natives_job(const NativesJob& job);

}  // namespace zr_mc::install::natives

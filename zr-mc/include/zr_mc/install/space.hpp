// Whether the disk can take an install: free space, the room a download needs with its
// margins, the launch's two destinations judged together, and byte counts for the player.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "zr_mc/error.hpp"
#include "zr_net/download.hpp"

#include <boost/asio/awaitable.hpp>

#include "zr_mc/version/rules.hpp"

namespace zr_mc::paths {
struct GamePaths;
}
namespace zr_mc::version::resolve {
struct ResolvedVersion;
}

namespace zr_mc::install::space {

inline constexpr std::uint64_t margin_floor = 32ull << 20;
inline constexpr std::uint64_t margin_cap = 200ull << 20;
inline constexpr std::uint64_t background_reserve = 2ull << 30;
inline constexpr std::uint64_t java_runtime_guess = 200ull << 20;

// Free space of the file system that holds `path` (or its nearest existing ancestor).
std::optional<std::uint64_t> available_space(const std::filesystem::path& path);
// N plus a tenth plus N clamped to [32 MiB, 200 MiB], saturating.
std::uint64_t required_room(std::uint64_t missing);
std::expected<void, Error> ensure_room(const std::filesystem::path& folder, std::uint64_t missing);

struct RoomMeasure {
    std::optional<std::uint64_t> free;
    std::uint64_t needed = 0;
};
struct RoomShortage {
    std::uint64_t required = 0;
    std::uint64_t free = 0;
    std::uint64_t needed = 0;
    bool operator==(const RoomShortage&) const = default;
};
std::optional<RoomShortage> room_shortage(const RoomMeasure& shared, const RoomMeasure& game);
std::optional<RoomShortage> room_shortage_background(const RoomMeasure& shared, const RoomMeasure& game);

// "999 B", "1.5 KB" ("1,5 KB" with a decimal comma), "5 GB".
std::string format_size(std::uint64_t bytes, bool decimal_point);

// The client jar's download for the room estimate (sizes only, no digest).
std::expected<std::optional<zr_net::download::Download>, Error> client_jar_download(
    const std::filesystem::path& root, const version::resolve::ResolvedVersion& version);

// The bytes a version still needs in the data folder: its libraries, asset objects, logging
// configuration and client jar whose files are not there with their expected sizes (sizes
// only: hashing every file before each launch would double its cost). The asset index itself
// is fetched first when missing, so that its objects are known. The Java runtime is counted by
// its own owner.
boost::asio::awaitable<std::expected<std::uint64_t, Error>> version_missing_bytes(
    const paths::GamePaths& game, const version::resolve::ResolvedVersion& version, const version::rules::Platform& platform,
    zr_net::download::CancelToken cancel);

}  // namespace zr_mc::install::space

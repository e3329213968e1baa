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

}  // namespace zr_mc::install::space

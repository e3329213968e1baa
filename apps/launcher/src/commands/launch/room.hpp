// Whether the disk has room for what a launch is about to install, the full-disk reading of a
// failed launch, and the install progress view of a launch.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "error/cmd_error.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.launch.hpp"
#include "zr_mc/install/install.hpp"
#include "zr_mc/install/progress_plan.hpp"
#include "zr_net/download.hpp"

namespace zr_mc::paths {
struct GamePaths;
}
namespace zr_mc::version::manifest {
struct VersionManifest;
}
namespace zr_mc::instance {
struct Instance;
}
namespace zorvanta_launcher_lib::state {
struct AppState;
}

namespace zorvanta_launcher_lib::commands::launch {

inline constexpr std::uint64_t room_loader_allowance_light = 10ull << 20;   // Fabric, Quilt
inline constexpr std::uint64_t room_loader_allowance_heavy = 150ull << 20;  // Forge, NeoForge
inline constexpr std::uint64_t full_disk_floor = 64ull << 20;

// A byte count for the player: "999 B", "1.5 KB" ("1,5 KB" in Turkish), number and unit joined
// by a no-break space.
std::string size_text(std::uint64_t bytes, bool english);

// The "DISK-DOLU" refusal of a room check that came out short.
error::CmdError room_short_error(std::uint64_t required, std::uint64_t download, std::uint64_t free);

// The free space of the shared game files folder and of the instance's game folder; none where
// it cannot be measured.
struct RoomFree {
    std::optional<std::uint64_t> shared;
    std::optional<std::uint64_t> game;
};

// Refuses with "DISK-DOLU" when the data folder or the game folder lacks room for the coming
// installs. A launch checks leniently and lets the start go on where it cannot count; the
// background preparation (a download context marked as background work) checks strictly.
// `pack_bytes` is what the pack's files will write into the game folder.
boost::asio::awaitable<std::expected<void, error::CmdError>> check_disk_room(
    const zr_mc::paths::GamePaths& game, const zr_mc::instance::Instance& instance,
    std::optional<std::string> loader_version, std::filesystem::path game_folder,
    const zr_mc::version::manifest::VersionManifest* manifest, std::uint64_t pack_bytes,
    zr_net::download::CancelToken cancel);
// The same with the free amounts already measured.
boost::asio::awaitable<std::expected<void, error::CmdError>> check_disk_room_with(
    RoomFree free, const zr_mc::paths::GamePaths& game, const zr_mc::instance::Instance& instance,
    std::optional<std::string> loader_version, const zr_mc::version::manifest::VersionManifest* manifest,
    std::uint64_t pack_bytes, zr_net::download::CancelToken cancel);

// A failed launch's error, turned into "DISK-DOLU" when a full disk caused it. `game_folder`
// is the instance's game folder when known.
error::CmdError full_disk_error(error::CmdError failure, const std::filesystem::path& data_dir,
                                const std::optional<std::filesystem::path>& game_folder);
// The same with the free amounts already measured.
error::CmdError full_disk_error_with(error::CmdError failure, RoomFree free);

// The launch's view of one install progress report; advances the plan's overall figure.
ProgressView progress_view_from_report(const zr_mc::install::InstallProgress& report,
                                       zr_mc::install::ProgressPlan& plan);

}  // namespace zorvanta_launcher_lib::commands::launch

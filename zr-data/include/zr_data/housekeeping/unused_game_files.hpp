// The game-file step of the automatic cleanup round: which unused game versions, loader
// profiles, Java runtimes, libraries and assets have stayed unused long enough, and their
// removal through the shared game files store.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zr_data/housekeeping/cleanup_state.hpp"
#include "zr_mc/error.hpp"
#include "zr_mc/shared_files.hpp"

namespace zr_data::housekeeping {

// The grace period of an unused item, and the window in which a launch keeps it: 14 days.
inline constexpr std::chrono::seconds default_unused_after{1'209'600};

struct RemovedGameFiles {
    std::vector<std::string> items;  // what was handed to the store, ripe versions first
    zr_mc::shared_files::RemovalStats report;
};

struct UnusedGameFilesInput {
    std::filesystem::path data_dir;  // the game files' root
    std::vector<zr_mc::shared_files::InstanceUse> instances;
    // Extra folders whose game files count as in use (chosen Java executables, for instance).
    std::vector<std::filesystem::path> kept_folders;
    std::chrono::seconds unused_after = default_unused_after;
    std::chrono::system_clock::time_point now;
    std::function<bool()> stopped;  // the round's stop flag, asked by the store while it deletes
};

// Ids (prefix removed) of the `used` entries under `prefix` marked at or after `since`, in key order.
std::vector<std::string> used_since(const CleanupState& record, std::string_view prefix, std::int64_t since);

// Splits keys into (ripe, waiting), each in input order, and enters every key `unused` lacks:
// at its last launch when that is known and not after `now`, else at `now`.
std::pair<std::vector<std::string>, std::vector<std::string>> split_ripe(CleanupState& record,
                                                                         const std::vector<std::string>& keys,
                                                                         std::int64_t now, std::int64_t cutoff);

// Removes what has been unused for the grace period and updates `record.unused` in place
// (the caller keeps it whatever the outcome). Fails with the store's error, "operation
// cancelled" when stopped during the deletion. Blocking.
std::expected<RemovedGameFiles, zr_mc::Error> remove_unused_game_files(const UnusedGameFilesInput& input,
                                                                       CleanupState& record);

}  // namespace zr_data::housekeeping

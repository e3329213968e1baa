// The library's views of items in the launcher trash and of world backups.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "zr_api/types/zorvanta_launcher_lib.commands.library.hpp"
#include "zr_mc/gamefiles/trash.hpp"
#include "zr_mc/gamefiles/worlds.hpp"

namespace zorvanta_launcher_lib::commands::library {

// How long an item stays in the trash before it is deleted for good.
inline constexpr std::int64_t trash_keep_ms = 2'592'000'000;  // 30 days

// Milliseconds since the Unix epoch as an RFC 3339 UTC time; none for a time outside the
// years 0 to 9999, which the format cannot hold.
std::optional<std::string> utc_time_of_ms(std::int64_t ms);

TrashItemView trash_item_view(const zr_mc::gamefiles::trash::TrashEntry& entry);
WorldBackupView world_backup_view(const zr_mc::gamefiles::worlds::WorldBackup& backup);

}  // namespace zorvanta_launcher_lib::commands::library

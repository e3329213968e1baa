// The cleanup page's summary of the launcher trash.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commands/library/views.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.cleanup.hpp"
#include "zr_mc/gamefiles/trash.hpp"

namespace zorvanta_launcher_lib::commands::cleanup {

using library::trash_keep_ms;

// Milliseconds since the Unix epoch as an RFC 3339 text in UTC ("2024-05-01T12:30:05Z", a
// fraction only when not whole); none outside the years -9999 to 9999.
std::optional<std::string> time_text_ms(std::int64_t ms);

// One twentieth of the given bytes (the disk for a round, its free space after a deletion), kept
// between 2 GiB and 20 GiB; 10 GiB when they cannot be measured.
std::uint64_t trash_size_cap(std::optional<std::uint64_t> disk_bytes);

// Sorts the items into the three lists of the summary: unexpired items only, newest first.
// `instances` maps the ids of the existing instances to their names.
TrashSummaryView summarize_trash(const zr_mc::gamefiles::trash::TrashTotals& totals,
                                 std::vector<zr_mc::gamefiles::trash::TrashEntry> entries,
                                 const std::map<std::string, std::string>& instances, std::uint64_t cap_bytes,
                                 std::int64_t now_ms);

// Every whole item of the trash folder, in any order; a folder that cannot be listed gives none. Blocking.
std::vector<zr_mc::gamefiles::trash::TrashEntry> list_trash_entries(const std::filesystem::path& trash);

}  // namespace zorvanta_launcher_lib::commands::cleanup

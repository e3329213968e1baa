// Leftovers: the files the launcher made that can go without loss (image caches, start
// caches, unfinished downloads and work files, old logs, crash reports, updater work folders),
// found by one scan in one of three scopes, measured per group and removed. The scan only
// reads; removal never follows links and counts only what really went.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zr_data::housekeeping {

// The group a leftover is shown under, ordered by value.
enum class LeftoverKind : std::uint8_t { Cache = 0, StartCache = 1, Downloads = 2, Logs = 3, CrashReports = 4 };
// "Cache", "StartCache", ... (the log's names).
std::string_view to_string(LeftoverKind kind);

enum class ScanScope : std::uint8_t { Light = 0, Full = 1, Manual = 2 };

using Duration = std::chrono::nanoseconds;

// Every threshold of the scan.
struct Policy {
    std::uint64_t game_logs_cap_bytes = 536870912;
    std::uint64_t game_logs_keep = 5;
    std::uint64_t crash_reports_keep = 5;
    std::uint64_t icon_cache_cap_bytes = 67108864;
    std::uint64_t thumb_cache_cap_bytes = 268435456;
    Duration trash_keep = std::chrono::seconds(2592000);
    Duration temp_age = std::chrono::seconds(86400);
    Duration game_logs_age = std::chrono::seconds(1209600);
    Duration rotated_logs_age = std::chrono::seconds(2592000);
    Duration crash_reports_age = std::chrono::seconds(2592000);
    Duration jvm_crash_logs_age = std::chrono::seconds(86400);
    Duration unused_after = std::chrono::seconds(1209600);
    Duration round_interval = std::chrono::seconds(72000);
    Duration min_idle = std::chrono::seconds(600);
};

struct ScanContext {
    std::filesystem::path data_dir;
    std::vector<std::filesystem::path> game_dirs;  // every instance's "minecraft" folder
    std::string app_name;                          // the updater's prefix of its work folders
    std::string app_version;
    std::optional<std::filesystem::path> temp_dir;
    std::map<std::string, std::int64_t> last_played_ms;  // negative: unknown
};

// What running or starting games hold right now.
struct InUse {
    std::vector<std::filesystem::path> busy_game_dirs;
    std::vector<std::filesystem::path> busy_files;
};

struct Leftover {
    std::filesystem::path path;
    // Folders a removed file leaves empty go up to this one, which stays with its direct children.
    std::optional<std::filesystem::path> prune_base;
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
    bool whole_tree = false;
    LeftoverKind kind = LeftoverKind::Cache;
};

using TimePoint = std::chrono::system_clock::time_point;

struct ListedEntry {
    std::string name;  // invalid UTF-8 replaced
    std::filesystem::path path;
    std::filesystem::file_type type;  // as the listing reports it, links not followed
};

// The whole scan, in its fixed order of steps; never fails, never writes.
std::vector<Leftover> scan_leftovers(const ScanContext& context, const Policy& policy, const InUse& in_use,
                                     TimePoint now, ScanScope scope);

std::vector<ListedEntry> list_folder(const std::filesystem::path& folder);
Leftover measure_tree(const std::filesystem::path& path, LeftoverKind kind);
std::optional<std::filesystem::file_time_type> newest_change(const std::filesystem::path& folder);
std::optional<std::vector<std::uint64_t>> parse_version(std::string_view text);
// (folder, version) of the updater work folders among the entries.
std::vector<std::pair<std::filesystem::path, std::string>> find_updater_folders(const std::vector<ListedEntry>& entries,
                                                                               std::string_view prefix);

struct KindTotal {
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
    LeftoverKind kind = LeftoverKind::Cache;
    bool operator==(const KindTotal&) const = default;
};

// What cleaning would free, per group, sorted by group; no zero rows.
std::vector<KindTotal> measure_leftovers(const ScanContext& context, const Policy& policy, const InUse& in_use,
                                         TimePoint now);

struct Removed {
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
    bool operator==(const Removed&) const = default;
};

// Removes the leftovers of the chosen groups (a manual scan); logs "cleaned leftovers".
Removed clean_leftovers(const ScanContext& context, const Policy& policy, const InUse& in_use, TimePoint now,
                        const std::vector<LeftoverKind>& kinds);
// Removes every leftover of a scan in the given scope without asking (the automatic round);
// logs "removed leftovers" when something went.
Removed remove_leftovers(const ScanContext& context, const Policy& policy, const InUse& in_use, TimePoint now,
                         ScanScope scope);

struct TidyReport {
    std::uint64_t trash_removed = 0;  // 0 when the purge failed
    std::uint64_t trash_freed = 0;
    std::uint64_t freed = 0;  // leftovers
    std::uint64_t files = 0;
    bool operator==(const TidyReport&) const = default;
};

// The automatic round's tidy: purges the launcher trash ("trash" in the data folder: expired
// after the policy's `trash_keep`, over `trash_cap`, broken slots older than a day), then
// removes every leftover of a `Light` or `Full` scan. A failed purge is logged and the
// leftovers still go. Blocking; never fails.
TidyReport tidy_trash(const ScanContext& context, const Policy& policy, const InUse& in_use, TimePoint now,
                      std::optional<std::uint64_t> trash_cap, ScanScope scope);

// A folder contents first, never following links; a link given as the root is removed as a
// link and counts nothing.
Removed remove_tree(const std::filesystem::path& path);
// Removes the folders a removed file left empty, up to (not including) `base` and its direct
// child folders.
void prune_empty_parents(const std::filesystem::path& file, const std::filesystem::path& base);

}  // namespace zr_data::housekeeping

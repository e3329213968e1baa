#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <limits>
#include <vector>

#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/gamefiles/trash.hpp"

namespace zr_mc::gamefiles::trash {

namespace {

namespace fs = std::filesystem;
constexpr const char* purge_target = "zr_mc::gamefiles::trash";

std::int64_t minus_saturating(std::int64_t now, std::int64_t span) {
    if (span > 0 && now < std::numeric_limits<std::int64_t>::min() + span) return std::numeric_limits<std::int64_t>::min();
    return now - span;
}

// Removes a slot folder (a link is removed itself), trying once more at once; counts it.
bool remove_counted(PurgeStats& stats, const fs::path& slot, std::uint64_t size) {
    std::error_code error;
    fs::remove_all(slot, error);
    if (error && error != std::errc::no_such_file_or_directory) {
        std::error_code again;
        fs::remove_all(slot, again);
        if (!again) error.clear();
    }
    if (error && error != std::errc::no_such_file_or_directory) {
        ZR_DEBUG(purge_target, "a trash item could not be removed yet", {"slot", slot}, {"error", error.message()});
        return false;
    }
    ++stats.removed;
    stats.freed = size > std::numeric_limits<std::uint64_t>::max() - stats.freed ? std::numeric_limits<std::uint64_t>::max()
                                                                                 : stats.freed + size;
    return true;
}

// A slot that is not a whole item may go when its record is missing, or reads but its item is
// gone; a record that cannot be read or parsed keeps it.
bool is_orphan(const fs::path& slot) {
    std::error_code error;
    const auto record = slot / "trash.json";
    const auto status = fs::symlink_status(record, error);
    if (status.type() == fs::file_type::not_found) return true;
    if (error || !fs::is_regular_file(status)) return false;
    auto text = [&]() -> std::optional<std::string> {
        FILE* file = std::fopen(record.c_str(), "rb");
        if (!file) return std::nullopt;
        std::string read;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) read.append(buffer, n);
        const bool failed = std::ferror(file) != 0;
        std::fclose(file);
        if (failed) return std::nullopt;
        return read;
    }();
    if (!text) return false;
    auto entry = parse_trash_entry(*text);
    if (!entry) return false;
    const auto item = fs::symlink_status(entry->item_path(slot.parent_path()), error);
    return item.type() == fs::file_type::not_found;
}

}  // namespace

std::expected<PurgeStats, Error> purge_expired(const fs::path& trash, const PurgePolicy& policy, std::int64_t now_ms) {
    const auto expiry = minus_saturating(now_ms, policy.keep_ms);
    const auto orphan_cutoff = minus_saturating(now_ms, policy.orphan_ms);
    PurgeStats stats;
    std::error_code error;
    fs::directory_iterator it(trash, error);
    if (error) {
        if (error == std::errc::no_such_file_or_directory) return stats;
        return std::unexpected(Error::io(trash, error));
    }
    std::vector<TrashEntry> survivors;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        const auto slot = it->path();
        std::error_code status_error;
        if (!fs::is_directory(fs::status(slot, status_error)) || status_error) continue;
        if (auto entry = read_trash_entry(slot)) {
            if (entry->deleted_at_ms < expiry)
                remove_counted(stats, slot, entry->size);
            else
                survivors.push_back(std::move(*entry));
            continue;
        }
        struct stat info {};
        if (::lstat(slot.c_str(), &info) != 0 || info.st_mtim.tv_sec < 0 ||
            info.st_mtim.tv_sec > std::numeric_limits<std::int64_t>::max() / 1000 - 1)
            continue;
        const std::int64_t changed_ms = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
        if (changed_ms < orphan_cutoff && is_orphan(slot)) remove_counted(stats, slot, dir_size(slot));
    }
    if (policy.cap && survivors.size() >= 2) {
        std::ranges::sort(survivors, [](const TrashEntry& a, const TrashEntry& b) {
            return a.deleted_at_ms != b.deleted_at_ms ? a.deleted_at_ms < b.deleted_at_ms : a.id < b.id;
        });
        std::uint64_t total = 0;
        for (const auto& entry : survivors)
            total = entry.size > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max()
                                                                                 : total + entry.size;
        for (std::size_t i = 0; i + 1 < survivors.size() && total > *policy.cap; ++i)
            if (remove_counted(stats, trash / survivors[i].id, survivors[i].size))
                total -= std::min(total, survivors[i].size);
    }
    if (stats.removed > 0)
        ZR_INFO(purge_target, "purged the launcher trash", {"removed", stats.removed}, {"freed", stats.freed});
    return stats;
}

}  // namespace zr_mc::gamefiles::trash

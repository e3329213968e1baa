// The trash purge: expired items, then the oldest ones over the size cap, and slot folders
// that a failed move left without their item.
#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/gamefiles/trash.hpp"
#include "zr_mc/text.hpp"

namespace zr_mc::gamefiles {

std::expected<void, std::error_code> remove_dir_robust(const std::filesystem::path& folder) {
    std::error_code first;
    std::filesystem::remove_all(folder, first);
    if (!first || first == std::errc::no_such_file_or_directory) return {};
    std::error_code again;
    std::filesystem::remove_all(folder, again);
    if (!again || again == std::errc::no_such_file_or_directory) return {};
    return std::unexpected(first);
}

}  // namespace zr_mc::gamefiles

namespace zr_mc::gamefiles::trash {

namespace fs = std::filesystem;

namespace {

constexpr const char* purge_log_target = "zr_mc::gamefiles::trash";
constexpr std::int64_t longest_ms = std::numeric_limits<std::int64_t>::max();

std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (__builtin_sub_overflow(a, b, &out)) return b > 0 ? std::numeric_limits<std::int64_t>::min() : longest_ms;
    return out;
}

void add_saturating(std::uint64_t& total, std::uint64_t more) {
    if (__builtin_add_overflow(total, more, &total)) total = std::numeric_limits<std::uint64_t>::max();
}

// The slot folder's own change time (links not followed), when it can be told.
std::optional<std::int64_t> changed_ms(const fs::path& slot) {
    struct stat info {};
    if (::lstat(slot.c_str(), &info) != 0 || info.st_mtim.tv_sec < 0) return std::nullopt;
    std::int64_t ms = 0;
    if (__builtin_mul_overflow(static_cast<std::int64_t>(info.st_mtim.tv_sec), std::int64_t{1000}, &ms) ||
        __builtin_add_overflow(ms, static_cast<std::int64_t>(info.st_mtim.tv_nsec / 1'000'000), &ms))
        return std::nullopt;
    return ms;
}

// A slot that is not whole may go when it has no entry file, or an entry whose item is gone.
// An entry file that is there but cannot be read or does not parse keeps it for the player.
bool is_orphan(const fs::path& slot) {
    const auto file = slot / "trash.json";
    std::error_code error;
    auto status = fs::symlink_status(file, error);
    if (status.type() == fs::file_type::not_found) return true;
    if (error || status.type() != fs::file_type::regular) return false;
    auto text = zr_mc::text::read_file(file);
    if (!text) return false;
    auto entry = parse_trash_entry(*text);
    if (!entry || !check_component(entry->file_name)) return false;
    auto item = fs::symlink_status(slot / "item" / entry->file_name, error);
    return item.type() == fs::file_type::not_found;
}

}  // namespace

bool remove_counted(PurgeStats& stats, const fs::path& slot, std::uint64_t size) {
    auto removed = remove_dir_robust(slot);
    if (!removed) {
        ZR_DEBUG(purge_log_target, "a trash item could not be removed yet", {"slot", slot}, {"error", removed.error().message()});
        return false;
    }
    ++stats.removed;
    add_saturating(stats.freed, size);
    return true;
}

std::expected<PurgeStats, Error> purge_expired(const fs::path& trash, const PurgePolicy& policy, std::int64_t now_ms) {
    const auto ttl = std::min<std::int64_t>(policy.ttl.count(), longest_ms);
    const auto orphan_age = std::min<std::int64_t>(policy.orphan_age.count(), longest_ms);
    const auto expiry_cutoff = saturating_sub(now_ms, ttl);
    const auto orphan_cutoff = saturating_sub(now_ms, orphan_age);

    PurgeStats stats;
    std::error_code error;
    fs::directory_iterator listing(trash, error);
    if (error) {
        if (error == std::errc::no_such_file_or_directory) return stats;
        return std::unexpected(Error::io(trash, error));
    }
    std::vector<fs::path> slots;
    for (fs::directory_iterator end; listing != end; listing.increment(error)) {
        if (error) break;
        slots.push_back(listing->path());
    }

    std::vector<TrashEntry> survivors;
    for (const auto& slot : slots) {
        std::error_code status_error;
        if (!fs::is_directory(slot, status_error)) continue;
        if (auto entry = read_trash_entry(slot)) {
            if (entry->deleted_at_ms < expiry_cutoff) remove_counted(stats, slot, entry->size);
            else survivors.push_back(std::move(*entry));
            continue;
        }
        auto changed = changed_ms(slot);
        if (!changed || *changed >= orphan_cutoff) continue;
        if (is_orphan(slot)) remove_counted(stats, slot, dir_size(slot));
    }

    if (policy.cap && survivors.size() >= 2) {
        std::sort(survivors.begin(), survivors.end(), [](const TrashEntry& a, const TrashEntry& b) {
            if (a.deleted_at_ms != b.deleted_at_ms) return a.deleted_at_ms < b.deleted_at_ms;
            return a.id < b.id;
        });
        std::uint64_t total = 0;
        for (const auto& entry : survivors) add_saturating(total, entry.size);
        for (std::size_t i = 0; i + 1 < survivors.size(); ++i) {
            if (total <= *policy.cap) break;
            if (remove_counted(stats, trash / survivors[i].id, survivors[i].size))
                total = total > survivors[i].size ? total - survivors[i].size : 0;
        }
    }

    if (stats.removed > 0) ZR_INFO(purge_log_target, "purged the launcher trash", {"removed", stats.removed}, {"freed", stats.freed});
    return stats;
}

}  // namespace zr_mc::gamefiles::trash

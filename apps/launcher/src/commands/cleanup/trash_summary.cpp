#include "commands/cleanup/trash_summary.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace zorvanta_launcher_lib::commands::cleanup {

namespace fs = std::filesystem;
namespace trash = zr_mc::gamefiles::trash;

namespace {

std::int64_t add_saturating(std::int64_t left, std::int64_t right) {
    std::int64_t out = 0;
    if (__builtin_add_overflow(left, right, &out)) return right < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return out;
}

}  // namespace

std::optional<std::string> time_text_ms(std::int64_t ms) {
    using namespace std::chrono;
    // Whole seconds down (towards the past) and the milliseconds left over.
    auto seconds_part = ms / 1000;
    auto millis = ms % 1000;
    if (millis < 0) {
        millis += 1000;
        seconds_part -= 1;
    }
    auto days_part = seconds_part / 86'400;
    auto rest = seconds_part % 86'400;
    if (rest < 0) {
        rest += 86'400;
        days_part -= 1;
    }
    // Beyond about ±4 million days the calendar's own range ends long before ±9999 years.
    if (days_part > 3'000'000 || days_part < -4'500'000) return std::nullopt;
    year_month_day date{sys_days{days{days_part}}};
    int year = static_cast<int>(date.year());
    if (year < -9999 || year > 9999) return std::nullopt;
    char text[48];
    std::snprintf(text, sizeof text, "%s%04d-%02u-%02uT%02lld:%02lld:%02lld", year < 0 ? "-" : "", year < 0 ? -year : year,
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    std::string out = text;
    if (millis != 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03lld", static_cast<long long>(millis));
        std::string digits = fraction;
        while (digits.back() == '0') digits.pop_back();
        out += digits;
    }
    return out + "Z";
}

std::uint64_t trash_size_cap(std::optional<std::uint64_t> disk_bytes) {
    constexpr std::uint64_t low = 2'147'483'648, high = 21'474'836'480, unknown = 10'737'418'240;
    if (!disk_bytes) return unknown;
    return std::clamp<std::uint64_t>(*disk_bytes / 20, low, high);
}

std::vector<trash::TrashEntry> list_trash_entries(const fs::path& trash_dir) {
    std::vector<trash::TrashEntry> entries;
    std::error_code error;
    for (fs::directory_iterator it(trash_dir, error), end; !error && it != end; it.increment(error))
        if (auto entry = trash::read_trash_entry(it->path())) entries.push_back(std::move(*entry));
    return entries;
}

TrashSummaryView summarize_trash(const trash::TrashTotals& totals, std::vector<trash::TrashEntry> entries,
                                 const std::map<std::string, std::string>& instances, std::uint64_t cap_bytes,
                                 std::int64_t now_ms) {
    std::sort(entries.begin(), entries.end(), [](const auto& left, const auto& right) {
        if (left.deleted_at_ms != right.deleted_at_ms) return left.deleted_at_ms > right.deleted_at_ms;
        return left.id > right.id;
    });
    std::erase_if(entries, [now_ms](const auto& entry) { return now_ms >= add_saturating(entry.deleted_at_ms, trash_keep_ms); });

    TrashSummaryView view;
    view.cap_bytes = cap_bytes;
    if (totals.oldest_ms) view.next_expiry_at = time_text_ms(add_saturating(*totals.oldest_ms, trash_keep_ms));
    std::map<std::string, std::string> deleted_instances;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->kind == trash::TrashKind::Instance) deleted_instances[it->instance_id] = it->name;

    std::uint64_t count = 0;
    for (const auto& entry : entries) {
        ++count;
        if (__builtin_add_overflow(view.bytes, entry.size, &view.bytes)) view.bytes = std::numeric_limits<std::uint64_t>::max();
        auto deleted_at = time_text_ms(entry.deleted_at_ms);
        if (entry.kind == trash::TrashKind::Instance) {
            view.instances.push_back({entry.id, entry.name, deleted_at, entry.size});
            continue;
        }
        auto existing = instances.find(entry.instance_id);
        if (entry.kind == trash::TrashKind::VersionSet && existing != instances.end()) {
            view.sets.push_back({entry.id, entry.instance_id, existing->second, entry.name, deleted_at, entry.size});
            continue;
        }
        std::optional<std::string> instance_name;
        if (existing != instances.end()) instance_name = existing->second;
        else if (auto deleted = deleted_instances.find(entry.instance_id); deleted != deleted_instances.end())
            instance_name = deleted->second;
        const bool restorable = existing != instances.end() &&
                                (entry.kind == trash::TrashKind::World || entry.kind == trash::TrashKind::Backup ||
                                 entry.kind == trash::TrashKind::Screenshot);
        view.files.push_back({entry.id, entry.instance_id, instance_name, entry.kind, entry.name, entry.file_name, deleted_at,
                              entry.size, restorable});
    }
    view.items = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max()));
    return view;
}

}  // namespace zorvanta_launcher_lib::commands::cleanup

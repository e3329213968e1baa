#include "zr_data/housekeeping/unused_game_files.hpp"

#include <algorithm>
#include <limits>
#include <set>

#include "zr_log/log.hpp"

namespace zr_data::housekeeping {

namespace fs = std::filesystem;
namespace shared = zr_mc::shared_files;

namespace {

constexpr std::int64_t largest_ms = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t smallest_ms = std::numeric_limits<std::int64_t>::min();

std::int64_t saturating_sub(std::int64_t left, std::int64_t right) {
    std::int64_t out = 0;
    if (__builtin_sub_overflow(left, right, &out)) return right < 0 ? largest_ms : smallest_ms;
    return out;
}

std::int64_t saturating_add(std::int64_t left, std::int64_t right) {
    std::int64_t out = 0;
    if (__builtin_add_overflow(left, right, &out)) return right < 0 ? smallest_ms : largest_ms;
    return out;
}

std::int64_t to_ms_saturating(std::chrono::system_clock::duration span) {
    using namespace std::chrono;
    // Whole milliseconds, clamped to the signed 64-bit range however the clock counts.
    auto ms = duration_cast<duration<long double, std::milli>>(span).count();
    if (ms >= static_cast<long double>(largest_ms)) return largest_ms;
    if (ms <= static_cast<long double>(smallest_ms)) return smallest_ms;
    return duration_cast<milliseconds>(span).count();
}

bool is_version_kind(shared::SharedKind kind) {
    return kind == shared::SharedKind::GameVersion || kind == shared::SharedKind::LoaderProfile;
}

std::vector<std::string> ids_where(const shared::SharedScan& scan, bool versions) {
    std::vector<std::string> ids;
    for (const auto& item : scan.items)
        if (is_version_kind(item.kind) == versions) ids.push_back(item.id);
    return ids;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) {
        if (!text.empty()) text += ", ";
        text += item;
    }
    return text;
}

}  // namespace

std::vector<std::string> used_since(const CleanupState& record, std::string_view prefix, std::int64_t since) {
    std::vector<std::string> ids;
    for (const auto& [key, time] : record.used)
        if (key.starts_with(prefix) && time >= since) ids.push_back(key.substr(prefix.size()));
    return ids;
}

std::pair<std::vector<std::string>, std::vector<std::string>> split_ripe(CleanupState& record,
                                                                         const std::vector<std::string>& keys,
                                                                         std::int64_t now, std::int64_t cutoff) {
    std::pair<std::vector<std::string>, std::vector<std::string>> split;
    for (const auto& key : keys) {
        std::optional<std::int64_t> last_used;
        if (auto found = record.used.find(key); found != record.used.end()) last_used = found->second;
        auto since = record.unused.try_emplace(key, last_used && *last_used <= now ? *last_used : now).first->second;
        auto effective = last_used ? std::max(since, *last_used) : since;
        (effective <= cutoff ? split.first : split.second).push_back(key);
    }
    return split;
}

std::expected<RemovedGameFiles, zr_mc::Error> remove_unused_game_files(const UnusedGameFilesInput& input,
                                                                       CleanupState& record) {
    const auto now_ms = to_ms_saturating(input.now.time_since_epoch());
    const auto window_ms = to_ms_saturating(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::min<std::chrono::seconds>(input.unused_after, std::chrono::duration_cast<std::chrono::seconds>(
                                                               std::chrono::system_clock::duration::max()))));
    const auto cutoff = saturating_sub(now_ms, window_ms);
    const auto recent = saturating_add(cutoff, 1);

    shared::ScanContext options;
    options.java_in_use = input.kept_folders;
    for (const auto& component : used_since(record, "runtime:", recent))
        options.java_in_use.push_back(input.data_dir / "runtimes" / component);
    options.extra_versions = used_since(record, "version:", recent);
    options.now = input.now;
    options.grace = std::chrono::seconds{86'400};

    auto first = shared::find_unused_shared_files(input.data_dir, input.instances, options);
    auto version_ids = ids_where(first, true);
    auto [ripe_versions, waiting_versions] = split_ripe(record, version_ids, now_ms, cutoff);
    for (const auto& waiting : waiting_versions)
        if (waiting.starts_with("version:")) options.extra_versions.push_back(waiting.substr(8));

    auto second = shared::find_unused_shared_files(input.data_dir, input.instances, options);
    auto other_ids = ids_where(second, false);
    auto [ripe_others, waiting_others] = split_ripe(record, other_ids, now_ms, cutoff);
    if (!ripe_versions.empty()) {
        // Removing a version frees at once what only it needed.
        ripe_others.insert(ripe_others.end(), waiting_others.begin(), waiting_others.end());
        std::vector<std::string> in_order;
        for (const auto& id : other_ids)
            if (std::find(ripe_others.begin(), ripe_others.end(), id) != ripe_others.end()) in_order.push_back(id);
        ripe_others = std::move(in_order);
    }

    std::set<std::string> still_unused(version_ids.begin(), version_ids.end());
    still_unused.insert(other_ids.begin(), other_ids.end());
    std::erase_if(record.unused, [&](const auto& entry) { return !still_unused.contains(entry.first); });

    RemovedGameFiles removed;
    removed.items = std::move(ripe_versions);
    removed.items.insert(removed.items.end(), ripe_others.begin(), ripe_others.end());
    auto stopped = input.stopped ? input.stopped : std::function<bool()>([] { return false; });
    auto report = shared::delete_unused_shared_files(input.data_dir, input.instances, options, removed.items, stopped,
                                                     [](std::uint64_t, std::uint64_t) {});
    if (!report) return std::unexpected(report.error());
    removed.report = *report;
    if (!removed.items.empty())
        ZR_INFO("zr_data::housekeeping", "removed unused game files", {"items", joined(removed.items)},
                {"freed", removed.report.freed});
    return removed;
}

}  // namespace zr_data::housekeeping

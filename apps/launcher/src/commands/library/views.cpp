#include "commands/library/views.hpp"

#include <limits>

#include "zr_mc/instance/record.hpp"

namespace zorvanta_launcher_lib::commands::library {

std::optional<std::string> utc_time_of_ms(std::int64_t ms) {
    constexpr std::int64_t first = -62'167'219'200'000;  // 0000-01-01T00:00:00Z
    constexpr std::int64_t last = 253'402'300'799'999;   // 9999-12-31T23:59:59.999Z
    if (ms < first || ms > last)
        return std::nullopt;
    auto seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    auto millis = ms - seconds * 1000;
    return zr_mc::instance::format_timestamp({seconds, static_cast<std::uint32_t>(millis) * 1'000'000});
}

TrashItemView trash_item_view(const zr_mc::gamefiles::trash::TrashEntry& entry) {
    auto expires = entry.deleted_at_ms > std::numeric_limits<std::int64_t>::max() - trash_keep_ms
                       ? std::numeric_limits<std::int64_t>::max()
                       : entry.deleted_at_ms + trash_keep_ms;
    return TrashItemView{entry.id,
                         entry.kind,
                         entry.name,
                         entry.file_name,
                         utc_time_of_ms(entry.deleted_at_ms),
                         utc_time_of_ms(expires),
                         entry.size};
}

WorldBackupView world_backup_view(const zr_mc::gamefiles::worlds::WorldBackup& backup) {
    return WorldBackupView{backup.file_name,
                           backup.size,
                           backup.created_ms ? utc_time_of_ms(*backup.created_ms) : std::nullopt,
                           backup.world_folder,
                           backup.world_name,
                           backup.valid,
                           backup.reason};
}

}  // namespace zorvanta_launcher_lib::commands::library

#include "commands/library/trash_purge.hpp"

#include <algorithm>
#include <chrono>

#include "commands/cleanup/trash_summary.hpp"
#include "commands/library/views.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/gamefiles/trash.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::commands::library {

namespace {

boost::asio::awaitable<void> purge_trash(std::filesystem::path trash) {
    std::error_code error;
    const auto space = std::filesystem::space(trash, error);
    // A deletion's purge bounds the trash by the free space left, not by the disk's size.
    const auto cap = cleanup::trash_size_cap(error ? std::nullopt : std::optional<std::uint64_t>(space.available));
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const zr_mc::gamefiles::trash::PurgePolicy policy{cap, std::chrono::milliseconds(trash_keep_ms), std::chrono::hours(24)};
    auto purged = co_await zr_rt::spawn_blocking([&] { return zr_mc::gamefiles::trash::purge_expired(trash, policy, now); });
    if (!purged)
        ZR_WARN("zorvanta_launcher_lib::commands::library", "could not purge the launcher trash",
                {"error", zr_mc::to_string(purged.error())});
}

}  // namespace

void spawn_trash_purge(boost::asio::any_io_executor executor, std::filesystem::path trash) {
    zr_rt::spawn(std::move(executor), purge_trash(std::move(trash)), "trash purge");
}

}  // namespace zorvanta_launcher_lib::commands::library

#include "commands/library/trash_purge.hpp"

#include <algorithm>
#include <chrono>

#include "commands/library/views.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/gamefiles/trash.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::commands::library {

namespace {

constexpr std::uint64_t gib = 1024ULL * 1024 * 1024;

boost::asio::awaitable<void> purge_trash(std::filesystem::path trash) {
    std::error_code error;
    const auto space = std::filesystem::space(trash, error);
    const auto cap = trash_cap_for(error ? std::nullopt : std::optional<std::uint64_t>(space.available));
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const zr_mc::gamefiles::trash::PurgePolicy policy{cap, trash_keep_ms, 86'400'000};
    auto purged = co_await zr_rt::spawn_blocking([&] { return zr_mc::gamefiles::trash::purge_expired(trash, policy, now); });
    if (!purged)
        ZR_WARN("zorvanta_launcher_lib::commands::library", "could not purge the launcher trash",
                {"error", zr_mc::to_string(purged.error())});
}

}  // namespace

std::uint64_t trash_cap_for(std::optional<std::uint64_t> free_bytes) {
    if (!free_bytes) return 10 * gib;
    return std::clamp(*free_bytes / 20, 2 * gib, 20 * gib);
}

void spawn_trash_purge(boost::asio::any_io_executor executor, std::filesystem::path trash) {
    zr_rt::spawn(std::move(executor), purge_trash(std::move(trash)), "trash purge");
}

}  // namespace zorvanta_launcher_lib::commands::library

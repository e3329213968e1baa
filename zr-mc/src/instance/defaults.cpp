#include "zr_mc/instance/defaults.hpp"

#include <unistd.h>

#include <algorithm>
#include <limits>

#include "zr_log/log.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/server/servers_dat.hpp"
#include "zr_rt/runtime.hpp"

namespace zr_mc::instance::defaults {

namespace fs = std::filesystem;
namespace asio = boost::asio;

namespace {
constexpr const char* log_target = "zr_mc::instance::defaults";
constexpr std::uint64_t mib = std::uint64_t{1} << 20;
constexpr std::uint64_t gib = std::uint64_t{1} << 30;
}  // namespace

std::uint64_t total_memory_bytes() {
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long page_size = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

namespace {

// The machine's memory in whole GiB, at least 1; a remainder under one MiB is rounding noise
// of the firmware, not memory the game can use.
std::uint64_t whole_gib(std::uint64_t total_bytes) {
    return std::max<std::uint64_t>(total_bytes / gib + ((total_bytes % gib) / mib != 0 ? 1 : 0), 1);
}

// The machine's memory less one GiB, in MiB, within 32 bits.
std::uint64_t memory_ceiling_mb(std::uint64_t total_bytes) {
    return std::min<std::uint64_t>((whole_gib(total_bytes) - 1) * 1024, std::numeric_limits<std::uint32_t>::max());
}

}  // namespace

std::uint32_t fixed_max_memory_mb(std::uint32_t requested_mb, std::uint64_t total_bytes) {
    auto max = std::min<std::uint64_t>(requested_mb, memory_ceiling_mb(total_bytes));
    if (max < 1025) max = 1024;
    return static_cast<std::uint32_t>(max);
}

MemorySettings bounded_memory(std::uint32_t min_mb, std::uint32_t max_mb, std::uint64_t total_bytes) {
    const auto half = std::max<std::uint64_t>(whole_gib(total_bytes) * 512, 1024);
    const std::uint64_t min = min_mb < 1024 ? 1024 : std::min<std::uint64_t>(min_mb, half);
    const auto max = std::max<std::uint64_t>(std::min<std::uint64_t>(max_mb, memory_ceiling_mb(total_bytes)), min);
    return MemorySettings{static_cast<std::uint32_t>(min), static_cast<std::uint32_t>(max)};
}

asio::awaitable<Instance> seed_default_server(fs::path instances, Instance record, std::string host) {
    if (record.default_server_seeded) co_return record;
    auto game_dir = gamefiles::instance_game_dir(instances, record.id);
    if (!game_dir) co_return record;

    auto file = *game_dir / "servers.dat";
    auto reading = gamefiles::fsops::read_server_list(file);
    auto list = co_await std::move(reading);
    bool added = false;
    std::expected<void, Error> written;
    if (list) {
        bool visible = std::any_of(list->servers.begin(), list->servers.end(),
                                   [](const auto& stored) { return !stored.entry.hidden; });
        if (!visible) {
            auto folder = *game_dir;
            auto making = zr_rt::spawn_blocking([folder] {
                std::error_code error;
                fs::create_directories(folder, error);
                return error;
            });
            auto made = co_await std::move(making);
            if (made) {
                written = std::unexpected(Error::io(*game_dir, made));
            } else {
                server::servers_dat::StoredEntry entry;
                entry.entry.name = "Zorvanta";
                entry.entry.ip = host;
                list->servers.insert(list->servers.begin(), std::move(entry));
                auto writing = gamefiles::fsops::write_server_list(file, std::move(*list));
                written = co_await std::move(writing);
                added = written.has_value();
            }
        }
    }
    if (!list || !written) {
        ZR_WARN(log_target, "server list unreadable; default server not added",
                {"error", to_string(!list ? list.error() : written.error())}, {"instance", record.id});
        co_return record;
    }
    if (added) ZR_INFO(log_target, "added the default server", {"instance", record.id});

    record.default_server_seeded = true;
    auto saving = store::update_instance(instances, record);
    auto saved = co_await std::move(saving);
    if (!saved) ZR_WARN(log_target, "could not record the default server", {"error", to_string(saved.error())});
    co_return record;
}

}  // namespace zr_mc::instance::defaults

// The purge of the launcher trash that follows a deletion.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include <boost/asio/any_io_executor.hpp>

namespace zorvanta_launcher_lib::commands::library {

// The size cap of a purge: a twentieth of the free space, within 2 and 20 GiB; 10 GiB when
// the free space is not known.
std::uint64_t trash_cap_for(std::optional<std::uint64_t> free_bytes);

// Starts a purge of the trash folder as a task of its own and returns at once; items older than
// 30 days and the oldest beyond the cap go. A failure is logged only.
void spawn_trash_purge(boost::asio::any_io_executor executor, std::filesystem::path trash);

}  // namespace zorvanta_launcher_lib::commands::library

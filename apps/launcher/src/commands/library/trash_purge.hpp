// The purge of the launcher trash that follows a deletion.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include <boost/asio/any_io_executor.hpp>

namespace zorvanta_launcher_lib::commands::library {

// Starts a purge of the trash folder as a task of its own and returns at once; items older than
// 30 days and the oldest beyond the cap (a twentieth of the free space, within 2 and 20 GiB) go. A failure is logged only.
void spawn_trash_purge(boost::asio::any_io_executor executor, std::filesystem::path trash);

}  // namespace zorvanta_launcher_lib::commands::library

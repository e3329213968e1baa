// The shared file writes for asynchronous code: the same writes as zr_mc/paths.hpp, run on
// the runtime's blocking pool so that no runtime worker waits for the disk.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "zr_mc/error.hpp"

namespace zr_mc::paths {

// write_file_synced on the blocking pool. A job that cannot finish (it threw, or the runtime
// dropped it) gives an I/O error at the target with the job's failure as its text.
boost::asio::awaitable<std::expected<void, Error>> write_file_synced_async(std::filesystem::path target,
                                                                           std::vector<std::uint8_t> bytes);
// write_file_atomic on the blocking pool, with the same failure rule.
boost::asio::awaitable<std::expected<void, Error>> write_file_atomic_async(std::filesystem::path target,
                                                                           std::vector<std::uint8_t> bytes);

}  // namespace zr_mc::paths

// Replacing the content library's files so that a reader never sees half of one: the bytes go
// to a temporary file beside the target, which a rename then puts in the target's place.
// Caches use write_atomic (no flush to disk); an instance's content state uses
// write_atomic_durable (the file and its folder flushed, so the state survives a crash).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "zr_rt/lock.hpp"
#include "zr_content/error.hpp"

namespace zr_content::fsutil {

// "<target name>.<16 lower-case hex digits>.tmp" in the target's folder; the number is a fresh
// draw from this thread's generator (seeded by the system) for every call.
std::filesystem::path temp_path(const std::filesystem::path& path);

// Creates the missing folders, writes through temp_path and renames over `path`. A failure
// names the folder, the temporary file (removed again) or the target, and leaves the target as
// it was. Runs on the blocking pool.
boost::asio::awaitable<std::expected<void, Error>> write_atomic(std::filesystem::path path, std::vector<std::uint8_t> bytes);

// The same with the temporary file flushed before the rename and the folder flushed after it;
// a failure of the folder's flush is not reported.
boost::asio::awaitable<std::expected<void, Error>> write_atomic_durable(std::filesystem::path path,
                                                                        std::vector<std::uint8_t> bytes);

// The whole file; nothing when it does not exist (also inside a missing folder); any other
// failure is the I/O error at `path`. Runs on the blocking pool.
boost::asio::awaitable<std::expected<std::optional<std::vector<std::uint8_t>>, Error>> read_optional(
    std::filesystem::path path);

// The blocking forms of the above, for callers already on the blocking pool.
std::expected<void, Error> write_atomic_durable_blocking(const std::filesystem::path& path,
                                                         std::span<const std::uint8_t> bytes);
std::expected<std::optional<std::vector<std::uint8_t>>, Error> read_optional_blocking(const std::filesystem::path& path);

// An asynchronous lock with one permit, handed to waiters in the order they came.
using AsyncLock = zr_rt::AsyncLock;

// The one lock of a file path, shared while anyone holds or waits for it; its holder writes or
// replaces that file.
using zr_rt::lock_for_path;

}  // namespace zr_content::fsutil

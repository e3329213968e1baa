#include "zr_content/fsutil.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <exception>
#include <random>
#include <span>
#include <string>

#include "zr_mc/paths.hpp"
#include "zr_rt/detail/event.hpp"
#include "zr_rt/runtime.hpp"

namespace zr_content::fsutil {
namespace fs = std::filesystem;
namespace {

std::uint64_t next_temp_number() {
    thread_local std::mt19937_64 generator = [] {
        std::random_device system;
        std::seed_seq seed{system(), system(), system(), system()};
        return std::mt19937_64(seed);
    }();
    return generator();
}

std::expected<void, Error> replace_file(const fs::path& path, std::span<const std::uint8_t> bytes, bool durable) {
    auto replaced = zr_mc::paths::replace_through_temporary(path, temp_path(path), bytes, durable);
    if (!replaced) return std::unexpected(Error::io(replaced.error().at, replaced.error().code));
    // Makes the rename itself durable; a folder that cannot be flushed does not undo the write.
    if (durable && path.has_parent_path()) zr_mc::paths::fsync_path(path.parent_path());
    return {};
}

std::expected<std::optional<std::vector<std::uint8_t>>, Error> read_whole(const fs::path& path) {
    auto failure = [&path] { return std::unexpected(Error::io(path, std::error_code(errno, std::system_category()))); };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<std::vector<std::uint8_t>>{};
        return failure();
    }
    std::vector<std::uint8_t> bytes;
    struct stat facts {};
    if (::fstat(fd, &facts) == 0 && facts.st_size > 0) bytes.reserve(static_cast<std::size_t>(facts.st_size));
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        auto got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            auto error = failure();
            ::close(fd);
            return error;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    return std::optional<std::vector<std::uint8_t>>(std::move(bytes));
}

// Runs `job` on the blocking pool; a job that cannot finish is an I/O error at `path`.
template <typename T, typename Job>
boost::asio::awaitable<std::expected<T, Error>> on_blocking_pool(const fs::path& path, Job job) {
    std::string failure;
    try {
        co_return co_await zr_rt::spawn_blocking(std::move(job));
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "the file job failed";
    }
    co_return std::unexpected(Error::io(path, failure));
}

}  // namespace

fs::path temp_path(const fs::path& path) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016" PRIx64 ".tmp", next_temp_number());
    return path.parent_path() / (path.filename().string() + suffix);
}

boost::asio::awaitable<std::expected<void, Error>> write_atomic(fs::path path, std::vector<std::uint8_t> bytes) {
    co_return co_await on_blocking_pool<void>(path, [&path, &bytes] { return replace_file(path, bytes, false); });
}

boost::asio::awaitable<std::expected<void, Error>> write_atomic_durable(fs::path path, std::vector<std::uint8_t> bytes) {
    co_return co_await on_blocking_pool<void>(path, [&path, &bytes] { return replace_file(path, bytes, true); });
}

boost::asio::awaitable<std::expected<std::optional<std::vector<std::uint8_t>>, Error>> read_optional(fs::path path) {
    co_return co_await on_blocking_pool<std::optional<std::vector<std::uint8_t>>>(path, [&path] { return read_whole(path); });
}

std::expected<void, Error> write_atomic_durable_blocking(const fs::path& path, std::span<const std::uint8_t> bytes) {
    return replace_file(path, bytes, true);
}

std::expected<std::optional<std::vector<std::uint8_t>>, Error> read_optional_blocking(const fs::path& path) {
    return read_whole(path);
}

}  // namespace zr_content::fsutil

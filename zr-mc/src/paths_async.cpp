#include "zr_mc/paths_async.hpp"

#include <exception>
#include <string>

#include "zr_mc/paths.hpp"
#include "zr_rt/runtime.hpp"

namespace zr_mc::paths {
namespace {

using Write = std::expected<void, Error> (*)(const std::filesystem::path&, std::span<const std::uint8_t>);

boost::asio::awaitable<std::expected<void, Error>> on_blocking_pool(Write write, std::filesystem::path target,
                                                                    std::vector<std::uint8_t> bytes) {
    std::string failure;
    try {
        auto job = [write, &target, &bytes] { return write(target, std::span<const std::uint8_t>(bytes)); };
        auto written = co_await zr_rt::spawn_blocking(job);
        co_return written;
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "the write job failed";
    }
    co_return std::unexpected(Error::io(target, failure));
}

}  // namespace

boost::asio::awaitable<std::expected<void, Error>> write_file_synced_async(std::filesystem::path target,
                                                                           std::vector<std::uint8_t> bytes) {
    auto task = on_blocking_pool(&write_file_synced, std::move(target), std::move(bytes));
    co_return co_await std::move(task);
}

boost::asio::awaitable<std::expected<void, Error>> write_file_atomic_async(std::filesystem::path target,
                                                                           std::vector<std::uint8_t> bytes) {
    auto task = on_blocking_pool(&write_file_atomic, std::move(target), std::move(bytes));
    co_return co_await std::move(task);
}

}  // namespace zr_mc::paths

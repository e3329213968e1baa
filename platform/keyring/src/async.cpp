#include "zr_keyring/async.hpp"

#include <exception>

#include "zr_rt/runtime.hpp"

namespace zr_keyring {
namespace {

KeyringError task_failure(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return {std::string("the keyring task failed: ") + exception.what(), false};
    } catch (...) {
        return {"the keyring task failed", false};
    }
}

// Runs one keyring call on the blocking pool; a call that throws becomes a failure.
template <class Result, class Work>
boost::asio::awaitable<Result> on_blocking_pool(Work work) {
    std::exception_ptr failure;
    try {
        auto result = co_await zr_rt::spawn_blocking(std::move(work));
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return std::unexpected(task_failure(failure));
}

}  // namespace

boost::asio::awaitable<std::expected<std::optional<Bytes>, KeyringError>> get_async(std::shared_ptr<Backend> backend,
                                                                                    std::string name) {
    return on_blocking_pool<std::expected<std::optional<Bytes>, KeyringError>>(
        [backend = std::move(backend), name = std::move(name)] { return backend->get(name); });
}

boost::asio::awaitable<std::expected<void, KeyringError>> set_async(std::shared_ptr<Backend> backend, std::string name,
                                                                     Bytes secret) {
    return on_blocking_pool<std::expected<void, KeyringError>>(
        [backend = std::move(backend), name = std::move(name), secret = std::move(secret)] {
            return backend->set(name, secret);
        });
}

boost::asio::awaitable<std::expected<void, KeyringError>> remove_async(std::shared_ptr<Backend> backend,
                                                                        std::string name) {
    return on_blocking_pool<std::expected<void, KeyringError>>(
        [backend = std::move(backend), name = std::move(name)] { return backend->remove(name); });
}

}  // namespace zr_keyring

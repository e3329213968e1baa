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

}  // namespace

boost::asio::awaitable<std::expected<std::optional<Bytes>, KeyringError>> get_async(std::shared_ptr<Backend> backend,
                                                                                    std::string name) {
    std::exception_ptr failure;
    try {
        auto work = [&backend, &name] { return backend->get(name); };
        auto result = co_await zr_rt::spawn_blocking(work);
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return std::unexpected(task_failure(failure));
}

boost::asio::awaitable<std::expected<void, KeyringError>> set_async(std::shared_ptr<Backend> backend, std::string name,
                                                                     Bytes secret) {
    std::exception_ptr failure;
    try {
        auto work = [&backend, &name, &secret] { return backend->set(name, secret); };
        auto result = co_await zr_rt::spawn_blocking(work);
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return std::unexpected(task_failure(failure));
}

boost::asio::awaitable<std::expected<void, KeyringError>> remove_async(std::shared_ptr<Backend> backend,
                                                                        std::string name) {
    std::exception_ptr failure;
    try {
        auto work = [&backend, &name] { return backend->remove(name); };
        auto result = co_await zr_rt::spawn_blocking(work);
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return std::unexpected(task_failure(failure));
}

}  // namespace zr_keyring

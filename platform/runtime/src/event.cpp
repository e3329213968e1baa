#include <zr_rt/detail/event.hpp>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace zr_rt::detail {

using boost::system::error_code;

struct Event::State {
    std::mutex mutex;
    bool set = false;
    std::uint64_t next_id = 0;
    // Each waiter posts its coroutine's resumption to that coroutine's executor.
    std::vector<std::pair<std::uint64_t, std::move_only_function<void(error_code)>>> waiters;
};

Event::Event() : state_(std::make_shared<State>()) {}

void Event::set() {
    std::vector<std::pair<std::uint64_t, std::move_only_function<void(error_code)>>> waiters;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->set)
            return;
        state_->set = true;
        waiters.swap(state_->waiters);
    }
    for (auto& [id, resume] : waiters)
        resume(error_code{});
}

bool Event::is_set() const {
    std::lock_guard lock(state_->mutex);
    return state_->set;
}

namespace {

asio::awaitable<void> wait_on(std::shared_ptr<Event::State> state) {
    auto initiate = [state](auto handler) {
        auto executor = asio::get_associated_executor(handler);
        auto slot = asio::get_associated_cancellation_slot(handler);
        std::unique_lock lock(state->mutex);
        if (state->set) {
            lock.unlock();
            asio::post(executor, [handler = std::move(handler)]() mutable { std::move(handler)(error_code{}); });
            return;
        }
        auto id = state->next_id++;
        state->waiters.emplace_back(id, [executor, handler = std::move(handler)](error_code ec) mutable {
            asio::post(executor, [handler = std::move(handler), ec]() mutable { std::move(handler)(ec); });
        });
        if (slot.is_connected()) {
            slot.assign([weak = std::weak_ptr<Event::State>(state), id](asio::cancellation_type) {
                auto state = weak.lock();
                if (!state)
                    return;
                std::move_only_function<void(error_code)> resume;
                {
                    std::lock_guard lock(state->mutex);
                    auto it = std::find_if(state->waiters.begin(), state->waiters.end(),
                                           [id](const auto& waiter) { return waiter.first == id; });
                    if (it == state->waiters.end())
                        return;  // already woken by set()
                    resume = std::move(it->second);
                    state->waiters.erase(it);
                }
                resume(asio::error::operation_aborted);
            });
        }
    };
    auto token = asio::as_tuple(asio::use_awaitable);
    auto [ec] = co_await asio::async_initiate<decltype(token), void(error_code)>(std::move(initiate), token);
    if (ec)
        throw boost::system::system_error(ec);
}

}  // namespace

asio::awaitable<void> Event::wait() const {
    return wait_on(state_);
}

}  // namespace zr_rt::detail

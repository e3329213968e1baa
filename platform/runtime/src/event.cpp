#include <zr_rt/detail/event.hpp>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/execution/context.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/query.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace zr_rt::detail {

using boost::system::error_code;

struct Event::State {
    std::mutex mutex;
    bool set = false;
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

using Resume = std::move_only_function<void(error_code)>;

// Ids of parked waits, unique across all events so a context can name the waits it owns.
std::atomic<std::uint64_t> g_next_wait_id{0};

// Takes a parked wait out of its event; empty when set() or a cancel woke it first.
Resume take_waiter(Event::State& state, std::uint64_t id) {
    std::lock_guard lock(state.mutex);
    auto it = std::find_if(state.waiters.begin(), state.waiters.end(),
                           [id](const auto& waiter) { return waiter.first == id; });
    if (it == state.waiters.end())
        return {};
    Resume resume = std::move(it->second);
    state.waiters.erase(it);
    return resume;
}

// A parked wait holds its coroutine, whose frame holds the event: nothing outside the event owns
// it, so the io_context cannot drop it when it goes away. This service, one per context, knows
// the waits parked from that context and drops them at its shutdown, like the context drops its
// own pending operations; a fire that comes later then finds no waiter pointing at a dead context.
class ParkedWaits : public asio::execution_context::service {
public:
    static inline asio::execution_context::id id;

    explicit ParkedWaits(asio::execution_context& context) : asio::execution_context::service(context) {}

    void park(std::uint64_t wait, std::weak_ptr<Event::State> state) {
        std::lock_guard lock(mutex_);
        parked_.emplace(wait, std::move(state));
    }

    void forget(std::uint64_t wait) {
        std::lock_guard lock(mutex_);
        parked_.erase(wait);
    }

private:
    void shutdown() override {
        std::unordered_map<std::uint64_t, std::weak_ptr<Event::State>> parked;
        {
            std::lock_guard lock(mutex_);
            parked.swap(parked_);
        }
        for (auto& [wait, weak] : parked) {
            if (auto state = weak.lock()) {
                // Destroyed here, unrun: the coroutine is unwound through the context's queue,
                // which is dropped in turn.
                Resume dropped = take_waiter(*state, wait);
            }
        }
    }

    std::mutex mutex_;
    std::unordered_map<std::uint64_t, std::weak_ptr<Event::State>> parked_;
};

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
        auto& parked = asio::use_service<ParkedWaits>(
            asio::query(executor, asio::execution::context_as<asio::execution_context&>));
        const auto id = g_next_wait_id.fetch_add(1, std::memory_order_relaxed);
        parked.park(id, state);
        state->waiters.emplace_back(id, [executor, handler = std::move(handler), &parked, id](error_code ec) mutable {
            parked.forget(id);
            asio::post(executor, [handler = std::move(handler), ec]() mutable { std::move(handler)(ec); });
        });
        if (slot.is_connected()) {
            slot.assign([weak = std::weak_ptr<Event::State>(state), id](asio::cancellation_type) {
                auto state = weak.lock();
                if (!state)
                    return;
                if (auto resume = take_waiter(*state, id))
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

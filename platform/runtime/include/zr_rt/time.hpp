// Timers, timeouts, racing two awaitables, and a cancel signal many tasks can wait on.
#pragma once

#include <zr_rt/detail/event.hpp>

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace zr_rt {

namespace asio = boost::asio;

// Waits on the caller's executor; a cancelled task ends here with operation_aborted.
asio::awaitable<void> sleep_for(std::chrono::steady_clock::duration d);

namespace detail {
// Runs both and returns the index (0 or 1) of the first to finish; the other is cancelled
// and awaited. The first to finish by throwing rethrows its exception here.
asio::awaitable<std::size_t> race(asio::awaitable<void> a, asio::awaitable<void> b);
}  // namespace detail

// nullopt when the time ran out first (the task is then cancelled and has ended). A value the
// task produced while the time ran out is still returned, never dropped.
template <class T>
asio::awaitable<std::optional<T>> timeout(std::chrono::steady_clock::duration d, asio::awaitable<T> task) {
    std::optional<T> result;
    co_await detail::race(detail::store_into(std::move(task), &result), sleep_for(d));
    co_return result;
}

// For a task with no value: true when it finished in time.
asio::awaitable<bool> timeout(std::chrono::steady_clock::duration d, asio::awaitable<void> task);

// The first of two to finish; the other is cancelled and has ended when this returns. When both
// finish at the same moment, the one reported first wins and the other's value is dropped.
template <class A, class B>
asio::awaitable<std::variant<A, B>> select(asio::awaitable<A> a, asio::awaitable<B> b) {
    static_assert(!std::is_void_v<A> && !std::is_void_v<B>, "select needs values: use std::monostate");
    std::optional<A> first;
    std::optional<B> second;
    const auto winner =
        co_await detail::race(detail::store_into(std::move(a), &first), detail::store_into(std::move(b), &second));
    if (winner == 0)
        co_return std::variant<A, B>(std::in_place_index<0>, std::move(*first));
    co_return std::variant<A, B>(std::in_place_index<1>, std::move(*second));
}

// A cancellation signal that many awaiters can wait on and anyone can fire (once). Copies
// share one signal.
class CancelSignal {
public:
    void fire() { event_.set(); }
    bool fired() const { return event_.is_set(); }
    // Returns once fired (at once when already fired).
    asio::awaitable<void> wait() const { return event_.wait(); }

private:
    detail::Event event_;
};

}  // namespace zr_rt

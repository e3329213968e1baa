#include <zr_rt/time.hpp>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace zr_rt {

asio::awaitable<void> sleep_for(std::chrono::steady_clock::duration d) {
    asio::steady_timer timer(co_await asio::this_coro::executor, d);
    co_await timer.async_wait(asio::use_awaitable);
}

namespace detail {

// Unlike the `||` operator, which waits for the first success, the first branch to end wins
// even when it ends by throwing: a task that fails quickly must not look like a timeout.
asio::awaitable<std::size_t> race(asio::awaitable<void> a, asio::awaitable<void> b) {
    auto executor = co_await asio::this_coro::executor;
    auto [order, error_a, error_b] =
        co_await asio::experimental::make_parallel_group(asio::co_spawn(executor, std::move(a), asio::deferred),
                                                         asio::co_spawn(executor, std::move(b), asio::deferred))
            .async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
    const std::size_t winner = order[0];
    if (auto error = winner == 0 ? error_a : error_b)
        std::rethrow_exception(error);
    co_return winner;
}

}  // namespace detail

asio::awaitable<bool> timeout(std::chrono::steady_clock::duration d, asio::awaitable<void> task) {
    co_return co_await detail::race(std::move(task), sleep_for(d)) == 0;
}

}  // namespace zr_rt

// Blocking work that a waiter may leave behind: a cancel or a deadline ends the wait at once
// while the work ends on its own on the blocking pool.
#pragma once

#include "blocking.hpp"
#include "zr_rt/blocking_pool.hpp"
#include "zr_net/cancel.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace zr_net::detail {

// Blocking work that owns everything it touches, so that its waiter may stop waiting (a
// cancel, a deadline) and leave it to end on its own: a write that hangs in the kernel must
// not hold a cancelled download. Its result is dropped when nobody waits any more.
template <class R>
class BlockingJob : public std::enable_shared_from_this<BlockingJob<R>> {
public:
    template <class F>
    static boost::asio::awaitable<std::shared_ptr<BlockingJob>> start(F work) {
        auto executor = co_await boost::asio::this_coro::executor;
        auto job = std::make_shared<BlockingJob>(executor);
        if (auto pool = zr_rt::calling_blocking_pool()) {
            // The pool's thread wakes the waiter itself: one hand-off back instead of two.
            boost::asio::post(*pool, [job, work = std::move(work)]() mutable {
                try {
                    job->result_.emplace(work());
                } catch (...) {
                    job->failure_ = std::current_exception();
                }
                job->done_.try_send(boost::system::error_code{});
            });
            co_return job;
        }
        // Without a runtime to reach, the pool is reached through a task of its own.
        boost::asio::co_spawn(
            executor,
            [job, work = std::move(work)]() mutable -> boost::asio::awaitable<void> {
                try {
                    job->result_.emplace(co_await on_blocking_pool(std::move(work)));
                } catch (...) {
                    job->failure_ = std::current_exception();
                }
                job->done_.try_send(boost::system::error_code{});
            },
            boost::asio::detached);
        co_return job;
    }

    explicit BlockingJob(const boost::asio::any_io_executor& executor) : done_(executor, 2) {}

    // The result, or nullopt when the token fired first; rethrows the work's exception. The
    // token's callback ends the wait through the same channel as the work, so that no race
    // of two coroutines is set up for every job.
    boost::asio::awaitable<std::optional<R>> wait(const download::CancelToken& token) {
        if (token.is_cancelled())
            co_return std::nullopt;
        auto registration = token.on_cancel([job = this->shared_from_this()] {
            job->done_.try_send(boost::asio::error::operation_aborted);
        });
        auto [code] = co_await done_.async_receive(boost::asio::as_tuple(boost::asio::use_awaitable));
        if (code)
            co_return std::nullopt;
        co_return take();
    }

    // The result, or nullopt when the work is still running after `limit`.
    boost::asio::awaitable<std::optional<R>> wait_for(std::chrono::milliseconds limit) {
        using namespace boost::asio::experimental::awaitable_operators;
        boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, limit);
        auto expired = timer.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
        auto received = done_.async_receive(boost::asio::as_tuple(boost::asio::use_awaitable));
        auto first = co_await (std::move(expired) || std::move(received));
        if (first.index() == 0 || std::get<0>(std::get<1>(first)) != boost::system::error_code{})
            co_return std::nullopt;
        co_return take();
    }

private:
    std::optional<R> take() {
        if (failure_)
            std::rethrow_exception(failure_);
        return std::move(result_);
    }

    std::optional<R> result_;
    std::exception_ptr failure_;
    boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> done_;
};

// Starts `work` as a BlockingJob and waits for it unless the token fires first.
template <class F>
boost::asio::awaitable<std::optional<std::invoke_result_t<F>>> on_blocking_pool_unless(
    const download::CancelToken& token, F work) {
    auto starting = BlockingJob<std::invoke_result_t<F>>::start(std::move(work));
    auto job = co_await std::move(starting);
    auto waiting = job->wait(token);
    co_return co_await std::move(waiting);
}

}  // namespace zr_net::detail

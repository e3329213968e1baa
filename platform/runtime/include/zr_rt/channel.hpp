// Multi-producer, multi-consumer channels that keep order, bounded or unbounded.
#pragma once

#include <zr_rt/detail/event.hpp>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace zr_rt {

namespace asio = boost::asio;

// A waiting sender or receiver registers an event under the channel's lock and awaits it
// after unlocking, so no wake-up is lost. Every change wakes all waiters of the other side;
// they re-check, so a waiter that was cancelled meanwhile never swallows a wake-up.
template <class T>
class Channel {
    struct Private {};

public:
    Channel(Private, asio::any_io_executor executor, std::size_t capacity)
        : executor_(std::move(executor)), capacity_(capacity) {}

    // A capacity of 0 is taken as 1.
    static std::shared_ptr<Channel> bounded(asio::any_io_executor executor, std::size_t capacity) {
        return std::make_shared<Channel>(Private{}, std::move(executor), std::max<std::size_t>(capacity, 1));
    }
    static std::shared_ptr<Channel> unbounded(asio::any_io_executor executor) {
        return std::make_shared<Channel>(Private{}, std::move(executor), std::numeric_limits<std::size_t>::max());
    }

    // Waits for room; false once closed (the value is dropped).
    asio::awaitable<bool> send(T value) {
        for (;;) {
            detail::Event room;
            {
                std::lock_guard lock(mutex_);
                if (closed_)
                    co_return false;
                if (queue_.size() < capacity_) {
                    queue_.push_back(std::move(value));
                    wake(receivers_);
                    co_return true;
                }
                senders_.push_back(room);
            }
            co_await room.wait();
        }
    }

    // False when full or closed.
    bool try_send(T value) {
        std::lock_guard lock(mutex_);
        if (closed_ || queue_.size() >= capacity_)
            return false;
        queue_.push_back(std::move(value));
        wake(receivers_);
        return true;
    }

    // The next value in order; values sent before close are still received, then nullopt.
    asio::awaitable<std::optional<T>> receive() {
        for (;;) {
            detail::Event ready;
            {
                std::lock_guard lock(mutex_);
                if (!queue_.empty()) {
                    std::optional<T> value(std::move(queue_.front()));
                    queue_.pop_front();
                    wake(senders_);
                    co_return value;
                }
                if (closed_)
                    co_return std::nullopt;
                receivers_.push_back(ready);
            }
            co_await ready.wait();
        }
    }

    // Takes a value without waiting.
    std::optional<T> try_receive() {
        std::lock_guard lock(mutex_);
        if (queue_.empty())
            return std::nullopt;
        std::optional<T> value(std::move(queue_.front()));
        queue_.pop_front();
        wake(senders_);
        return value;
    }

    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        wake(senders_);
        wake(receivers_);
    }

    bool closed() const {
        std::lock_guard lock(mutex_);
        return closed_;
    }

    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

    const asio::any_io_executor& executor() const { return executor_; }

private:
    static void wake(std::vector<detail::Event>& waiters) {
        for (auto& waiter : waiters)
            waiter.set();
        waiters.clear();
    }

    asio::any_io_executor executor_;
    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::deque<T> queue_;
    std::vector<detail::Event> senders_;
    std::vector<detail::Event> receivers_;
    bool closed_ = false;
};

}  // namespace zr_rt

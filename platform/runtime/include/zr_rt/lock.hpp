// An asynchronous lock guarding no data of its own: one holder at a time, waiters served in
// arrival order. A waiter whose task is cancelled leaves the queue.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "zr_rt/time.hpp"

namespace zr_rt {

class AsyncLock : public std::enable_shared_from_this<AsyncLock> {
public:
    class Guard {
    public:
        Guard() = default;
        explicit Guard(std::shared_ptr<AsyncLock> lock) : lock_(std::move(lock)) {}
        Guard(Guard&&) noexcept = default;
        Guard& operator=(Guard&& other) noexcept;
        ~Guard();

    private:
        std::shared_ptr<AsyncLock> lock_;
    };

    // The lock must be owned by a shared_ptr.
    boost::asio::awaitable<Guard> lock();
    // The lock without waiting: none while someone else holds it.
    std::optional<Guard> try_lock();
    bool try_lock_for_test();  // true when it was free (and is now held until unlock_for_test)
    void unlock_for_test() { unlock(); }

private:
    void unlock();

    std::mutex mutex_;
    bool held_ = false;
    std::deque<std::shared_ptr<CancelSignal>> waiters_;
};

// One lock per path (compared as written, after lexical normalisation), shared by every caller
// that asks while an earlier holder or waiter still keeps it; afterwards it is let go.
std::shared_ptr<AsyncLock> lock_for_path(const std::filesystem::path& path);

}  // namespace zr_rt

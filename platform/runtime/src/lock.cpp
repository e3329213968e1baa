#include "zr_rt/lock.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace zr_rt {

AsyncLock::Guard& AsyncLock::Guard::operator=(Guard&& other) noexcept {
    if (this != &other) {
        if (lock_) lock_->unlock();
        lock_ = std::move(other.lock_);
    }
    return *this;
}

AsyncLock::Guard::~Guard() {
    if (lock_) lock_->unlock();
}

boost::asio::awaitable<AsyncLock::Guard> AsyncLock::lock() {
    auto turn = std::make_shared<CancelSignal>();
    {
        std::lock_guard lock(mutex_);
        if (!held_) {
            held_ = true;
            co_return Guard(shared_from_this());
        }
        waiters_.push_back(turn);
    }
    try {
        co_await turn->wait();
    } catch (...) {
        // Cancelled while waiting: leave the queue, or pass the lock on when it was already
        // handed to us.
        bool handed = false;
        {
            std::lock_guard lock(mutex_);
            handed = turn->fired();
            if (!handed) std::erase(waiters_, turn);
        }
        if (handed) unlock();
        throw;
    }
    co_return Guard(shared_from_this());
}

std::optional<AsyncLock::Guard> AsyncLock::try_lock() {
    {
        std::lock_guard lock(mutex_);
        if (held_) return std::nullopt;
        held_ = true;
    }
    return Guard(shared_from_this());
}

bool AsyncLock::try_lock_for_test() {
    std::lock_guard lock(mutex_);
    if (held_) return false;
    held_ = true;
    return true;
}

void AsyncLock::unlock() {
    std::lock_guard lock(mutex_);
    if (waiters_.empty()) {
        held_ = false;
        return;
    }
    // The lock passes straight to the first waiter.
    auto next = waiters_.front();
    waiters_.pop_front();
    next->fire();
}

std::shared_ptr<AsyncLock> lock_for_path(const std::filesystem::path& path) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::weak_ptr<AsyncLock>> locks;
    std::lock_guard hold(mutex);
    std::erase_if(locks, [](const auto& entry) { return entry.second.expired(); });
    auto& slot = locks[path.lexically_normal().string()];
    if (auto shared = slot.lock()) return shared;
    auto made = std::make_shared<AsyncLock>();
    slot = made;
    return made;
}

}  // namespace zr_rt

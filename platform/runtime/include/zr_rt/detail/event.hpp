// A one-shot event that coroutines on any executor can await and any thread can set.
// The building block of task joins, cancel signals and channel wake-ups.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <optional>
#include <utility>

namespace zr_rt::detail {

namespace asio = boost::asio;

// Copies share one state: setting any copy wakes the waiters of all.
class Event {
public:
    Event();

    // Wakes every waiter; later waits return at once. Setting twice does nothing.
    void set();
    bool is_set() const;

    // Resumes on the awaiting coroutine's own executor once the event is set. Cancelling the
    // awaiting task ends the wait with asio::error::operation_aborted (thrown).
    asio::awaitable<void> wait() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Runs `task` and stores its value in `*out`; the caller awaits this to the end, so the
// pointer stays valid throughout.
template <class T>
asio::awaitable<void> store_into(asio::awaitable<T> task, std::optional<T>* out) {
    out->emplace(co_await std::move(task));
}

}  // namespace zr_rt::detail

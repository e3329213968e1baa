// The cancellation token of downloads and of the long blocking work they start (hashing,
// writing): a coroutine waits on it, a blocking loop asks it between chunks.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <memory>

namespace zr_net::download {

struct CancelTokenState;

// A hierarchical cancellation token: a child is cancelled with its parent; cancelling a
// child leaves the parent alone. Copies share the same token.
class CancelToken {
public:
    CancelToken();
    CancelToken child() const;
    void cancel() const;
    bool is_cancelled() const;
    // Completes once the token is cancelled (or when this wait itself is cancelled).
    boost::asio::awaitable<void> cancelled() const;

    // Keeps a callback registered until it is dropped.
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&&) noexcept;
        Registration& operator=(Registration&&) noexcept;
        ~Registration();

    private:
        friend class CancelToken;
        std::weak_ptr<struct CancelTokenState> state_;
        std::uint64_t id_ = 0;
    };
    // Calls `callback` once when the token fires, on the cancelling thread (at once when it has
    // fired already), unless the registration was dropped before. A callback must be quick and
    // must not register or drop registrations: waking a waiter without a race of two
    // coroutines is what it is for.
    [[nodiscard]] Registration on_cancel(std::function<void()> callback) const;

    using State = CancelTokenState;

private:
    explicit CancelToken(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace zr_net::download

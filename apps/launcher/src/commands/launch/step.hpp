// One step of a launch's preparation raced against the launch's cancellation token: a step
// that is still running when the token fires gets a short while to end by itself (its
// downloads follow the same token), and is then dropped. Either way a cancelled step answers
// the cancellation error, even when it succeeded meanwhile.
#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <utility>
#include <variant>

#include <boost/asio/awaitable.hpp>

#include "commands/jobs.hpp"
#include "error/cmd_error.hpp"
#include "zr_rt/time.hpp"

namespace zorvanta_launcher_lib::commands::launch {

// How long a step may take to end by itself once the token fired.
inline constexpr std::chrono::milliseconds cancelled_step_grace{500};

namespace step_detail {

using Clock = std::chrono::steady_clock;

// Logs how a cancelled step ended: by itself within the grace (`stopped`), or dropped.
void log_cancelled_step(bool stopped, Clock::time_point noticed);

template <class R>
boost::asio::awaitable<std::monostate> run_step(boost::asio::awaitable<R> step, std::optional<R>* result) {
    result->emplace(co_await std::move(step));
    co_return std::monostate{};
}

// Waits for the token, notes when it fired, then gives the step its grace.
inline boost::asio::awaitable<std::monostate> grace_after_cancel(CancelToken cancel,
                                                                 std::optional<Clock::time_point>* noticed) {
    co_await cancel.wait();
    *noticed = Clock::now();
    co_await zr_rt::sleep_for(cancelled_step_grace);
    co_return std::monostate{};
}

}  // namespace step_detail

// The step's own answer when it ends before the token fires; otherwise the cancellation error
// ("IPTAL", details "launch cancelled") once the step ended or its grace ran out.
template <class R>
boost::asio::awaitable<std::expected<R, error::CmdError>> cancellable_step(CancelToken cancel,
                                                                           boost::asio::awaitable<R> step) {
    std::optional<R> result;
    std::optional<step_detail::Clock::time_point> noticed;
    auto running = step_detail::run_step<R>(std::move(step), &result);
    auto grace = step_detail::grace_after_cancel(cancel, &noticed);
    auto raced = zr_rt::select(std::move(running), std::move(grace));
    const auto winner = co_await std::move(raced);
    if (!noticed && winner.index() == 0) co_return std::move(*result);
    step_detail::log_cancelled_step(winner.index() == 0, noticed.value_or(step_detail::Clock::now()));
    co_return std::unexpected(error::CmdError::cancelled("launch cancelled"));
}

}  // namespace zorvanta_launcher_lib::commands::launch

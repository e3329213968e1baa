#include "prepare/stop.hpp"

#include "prepare/prepare.hpp"
#include "zr_rt/time.hpp"

namespace zorvanta_launcher_lib::prepare {

boost::asio::awaitable<PrepareStop> stop_run_of(std::shared_ptr<Prepare> prepare, std::string instance_id,
                                                std::chrono::milliseconds limit) {
    if (!prepare) co_return PrepareStop::NotRunning;
    std::optional<commands::CancelToken> stopping;
    {
        std::lock_guard lock(prepare->mutex);
        if (prepare->running && prepare->running->instance_id == instance_id) stopping = prepare->running->cancel;
    }
    if (!stopping) co_return PrepareStop::NotRunning;
    stopping->cancel();
    // The run is over once the state no longer holds it.
    const auto ended = [&] {
        std::lock_guard lock(prepare->mutex);
        return !prepare->running || !prepare->running->cancel.same_as(*stopping);
    };
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ended()) {
        if (std::chrono::steady_clock::now() >= deadline) co_return PrepareStop::StillStopping;
        co_await zr_rt::sleep_for(std::chrono::milliseconds(20));
    }
    co_return PrepareStop::Ended;
}

}  // namespace zorvanta_launcher_lib::prepare

// Stopping the background preparation of one instance, for work that must not race it (an
// instance about to be deleted).
#pragma once

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <memory>
#include <string>

namespace zorvanta_launcher_lib::prepare {

struct Prepare;

enum class PrepareStop { NotRunning, Ended, StillStopping };

// Cancels the run under way when it prepares `instance_id` and waits up to `limit` for it to
// end. A run for another instance, or none, is left alone.
boost::asio::awaitable<PrepareStop> stop_run_of(std::shared_ptr<Prepare> prepare, std::string instance_id,
                                                std::chrono::milliseconds limit);

}  // namespace zorvanta_launcher_lib::prepare

// The blocking pool reachable from the calling thread, for code that hands blocking work to the
// pool itself instead of waiting for it through spawn_blocking.
#pragma once

#include <boost/asio/any_io_executor.hpp>

#include <optional>

namespace zr_rt {

// The blocking pool of the runtime whose thread calls this, else the installed runtime's;
// nothing when there is neither.
std::optional<boost::asio::any_io_executor> calling_blocking_pool();

}  // namespace zr_rt

// Runs blocking file work on the runtime's blocking pool and resumes the caller on its own
// executor; an exception thrown by the work is rethrown in the caller.
#pragma once

#include <zr_rt/runtime.hpp>

#include <boost/asio/awaitable.hpp>

#include <type_traits>
#include <utility>

namespace zr_net::detail {

// The caller waits until the work has returned, whatever happens meanwhile: for work that
// refers to the caller's frame, and for short work.
template <class F>
boost::asio::awaitable<std::invoke_result_t<F>> on_blocking_pool(F work) {
    co_return co_await zr_rt::spawn_blocking(std::move(work));
}

}  // namespace zr_net::detail

// Hands the async runtime's executor to the shell.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/post.hpp>

#include "zr_shell/app.hpp"

namespace zr_shell {

inline bool set_runtime_executor(boost::asio::any_io_executor executor) {
    return App::set_runtime([executor](std::function<void()> work) { boost::asio::post(executor, std::move(work)); });
}

}  // namespace zr_shell

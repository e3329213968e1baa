// The official instance: recognised among the instances, made when missing, and not made again
// by itself once the player deleted it.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "error/cmd_error.hpp"
#include "zr_mc/instance/record.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::official {

// The official instance, made when there is none; none when the player deleted it and
// `install` is false. With `install` the deletion is forgotten. One call at a time.
boost::asio::awaitable<std::expected<std::optional<zr_mc::instance::Instance>, error::CmdError>> ensure_official_instance(
    std::shared_ptr<state::AppState> state, bool install, std::optional<std::string> minecraft);

}  // namespace zorvanta_launcher_lib::commands::official

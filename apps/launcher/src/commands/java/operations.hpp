// What the Java command bodies call: one operation per command, free of the application
// state's types so that the bodies' file only sees the generated signatures.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "error/cmd_error.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.java.hpp"

namespace zorvanta_launcher_lib::commands::java {

// The launcher's runtimes, then the computer's Javas, then the instances' custom paths that
// are neither, each with the instances that use it.
boost::asio::awaitable<std::expected<JavaOverviewView, error::CmdError>> overview(bool rescan);
// A picked file or folder checked as the launch would check it, against the instance's game.
boost::asio::awaitable<std::expected<JavaCheckView, error::CmdError>> check(std::string instance_id, std::string path);
boost::asio::awaitable<std::expected<void, error::CmdError>> runtime_update(std::string component, std::string platform);
boost::asio::awaitable<std::expected<std::uint64_t, error::CmdError>> runtime_remove(std::string component,
                                                                                     std::string platform);
boost::asio::awaitable<std::expected<void, error::CmdError>> open_folder(std::string id);
// The instances among `instance_ids` that use a custom Java switch to automatic Java; answers
// how many changed. An id with no instance changes nothing.
boost::asio::awaitable<std::expected<std::uint32_t, error::CmdError>> use_auto(std::vector<std::string> instance_ids);

}  // namespace zorvanta_launcher_lib::commands::java

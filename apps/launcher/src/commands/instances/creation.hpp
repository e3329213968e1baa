// Making an instance from the page's request; the mod-set commands make theirs the same way.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <filesystem>
#include <string_view>

#include "error/cmd_error.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.instances.hpp"
#include "zr_mc/instance/record.hpp"

namespace zorvanta_launcher_lib::commands::instances {

// The host of the network's main game server, which every new instance finds in its server list.
inline constexpr std::string_view default_server_host = "oyna.zorvanta.gg";

// Creates the instance under `instances`, stores the JVM arguments when any are given, and
// seeds the default server. `total_memory_bytes` is the machine's physical memory.
boost::asio::awaitable<std::expected<zr_mc::instance::Instance, error::CmdError>> create_from_request(
    NewInstanceRequest request, std::filesystem::path instances, std::uint64_t total_memory_bytes);

}  // namespace zorvanta_launcher_lib::commands::instances

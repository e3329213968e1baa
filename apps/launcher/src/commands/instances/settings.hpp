// What the player changed on an instance's settings page, tidied and bounded into its record.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "error/cmd_error.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.instances.hpp"
#include "zr_mc/instance/record.hpp"

namespace zorvanta_launcher_lib::commands::instances {

// The record with the page's settings in place; every other field stays as it was.
zr_mc::instance::Instance with_settings(zr_mc::instance::Instance record, const InstanceSettingsView& settings,
                                        std::uint64_t total_memory_bytes);

// Loads the record, applies the settings and writes it back while the instance still exists.
boost::asio::awaitable<std::expected<void, error::CmdError>> update_settings(std::filesystem::path instances,
                                                                             std::string id,
                                                                             InstanceSettingsView settings);

}  // namespace zorvanta_launcher_lib::commands::instances

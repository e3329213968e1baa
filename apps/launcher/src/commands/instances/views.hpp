// Views of an instance's state shared by the instance, library and content command families.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "zr_api/types/zorvanta_launcher_lib.commands.instances.hpp"
#include "zr_mc/instance/record.hpp"
#include "zr_mc/server/servers_dat.hpp"

namespace zorvanta_launcher_lib::commands::instances {

// The page's view of one instance; `instances` is the instances folder, whose install
// markers give the state ("ready", "needsInstall" or "needsUpdate").
InstanceView instance_view(const std::filesystem::path& instances, const zr_mc::instance::Instance& record);

// "data:image/png;base64," and the standard Base64 (with padding) of the bytes; the bytes are
// not looked at.
std::string png_data_url(std::span<const std::uint8_t> bytes);

// The listed servers of an instance's servers.dat in file order (hidden ones left out), each
// with its icon as a PNG data URL when the stored icon is a PNG.
std::vector<ServerView> server_views(const zr_mc::server::servers_dat::ServerList& list);

// Instance ids of the running games, each once, in their order.
std::vector<std::string> running_instance_ids(const std::vector<std::string>& games_in_order);

}  // namespace zorvanta_launcher_lib::commands::instances

// What the instance command bodies call: one operation per command, free of the application
// state's types so that the bodies' file only sees the generated signatures.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "error/cmd_error.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.instances.hpp"
#include "zr_api/types/zr_mc.instance.options.hpp"
#include "zr_api/types/zr_mc.loaders.hpp"
#include "zr_api/types/zr_mc.server.edit.hpp"

namespace zorvanta_launcher_lib::commands::instances {

// Every readable instance, in the store's order (lower-cased name, then id).
boost::asio::awaitable<std::expected<std::vector<InstanceView>, error::CmdError>> list();
// Makes the instance the page asked for and gives its view; a failed creation leaves no folder.
boost::asio::awaitable<std::expected<InstanceView, error::CmdError>> create(NewInstanceRequest request);

// Moves the instance into the launcher trash; answers the trash id that the restore takes.
boost::asio::awaitable<std::expected<std::string, error::CmdError>> remove(std::string id);
boost::asio::awaitable<std::expected<InstanceView, error::CmdError>> restore(std::string trash_id);
boost::asio::awaitable<std::expected<ServerEditView, error::CmdError>> edit_servers(std::string instance_id,
                                                                                   zr_mc::server::edit::ServerEdit edit);
// Copies the instance, folder and all, under a name marked as a copy.
boost::asio::awaitable<std::expected<InstanceView, error::CmdError>> duplicate(std::string id);
// Shows the game folder, or a folder inside it, in the desktop's file manager.
boost::asio::awaitable<std::expected<void, error::CmdError>> open_folder(std::string id, std::optional<std::string> sub);
boost::asio::awaitable<std::expected<zr_mc::instance::options::GraphicsState, error::CmdError>> graphics(std::string id);
boost::asio::awaitable<std::expected<zr_mc::instance::options::GraphicsState, error::CmdError>> pick_graphics(
    std::string id, zr_mc::instance::options::GraphicsPreset preset);
boost::asio::awaitable<std::expected<zr_mc::instance::options::GraphicsSwitch, error::CmdError>> switch_graphics_of(
    std::string id, zr_mc::instance::options::GraphicsPreset preset);
boost::asio::awaitable<std::expected<std::optional<zr_mc::instance::options::GraphicsState>, error::CmdError>>
undo_graphics_of(std::string id, std::string backup);
boost::asio::awaitable<std::expected<std::optional<ShaderView>, error::CmdError>> shader(std::string id);
boost::asio::awaitable<std::expected<std::optional<ShaderView>, error::CmdError>> switch_shader(std::string id, bool on);
boost::asio::awaitable<std::expected<void, error::CmdError>> save_settings(std::string id, InstanceSettingsView settings);
boost::asio::awaitable<std::expected<std::vector<McVersionView>, error::CmdError>> game_version_choices();
boost::asio::awaitable<std::expected<std::vector<LoaderVersionView>, error::CmdError>> loader_version_choices(
    zr_mc::loaders::LoaderKind loader, std::string mc_version);
// The detail page of one instance.
boost::asio::awaitable<std::expected<InstanceDetailView, error::CmdError>> detail(std::string id);
// Turns one file of mods/ on or off by its ".disabled" name.
boost::asio::awaitable<std::expected<void, error::CmdError>> switch_mod(std::string instance_id, std::string file_name,
                                                                        bool enabled);

}  // namespace zorvanta_launcher_lib::commands::instances

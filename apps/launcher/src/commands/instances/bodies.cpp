// The instance command bodies: the generated thunk reads the arguments; each body calls its
// one operation.
#include "commands/instances/operations.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.instances.hpp"

namespace zorvanta_launcher_lib::commands::instances {

namespace asio = boost::asio;
using error::CmdError;
using zr_mc::instance::options::GraphicsPreset;
using zr_mc::instance::options::GraphicsState;

asio::awaitable<std::expected<std::vector<InstanceView>, CmdError>> instances_list(dispatch::CommandContext) {
    auto task = list();
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<InstanceView, CmdError>> instance_create(dispatch::CommandContext,
                                                                      NewInstanceRequest request) {
    auto task = create(std::move(request));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<std::string, CmdError>> instance_delete(dispatch::CommandContext, std::string id) {
    auto task = remove(std::move(id));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<InstanceView, CmdError>> instance_restore(dispatch::CommandContext, std::string trash_id) {
    auto task = restore(std::move(trash_id));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<ServerEditView, CmdError>> instance_servers_edit(dispatch::CommandContext,
                                                                              std::string instance_id,
                                                                              zr_mc::server::edit::ServerEdit edit) {
    auto task = edit_servers(std::move(instance_id), std::move(edit));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<InstanceView, CmdError>> instance_duplicate(dispatch::CommandContext, std::string id) {
    auto task = duplicate(std::move(id));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<void, CmdError>> instance_open_folder(dispatch::CommandContext, std::string id,
                                                                   std::optional<std::string> sub) {
    auto task = open_folder(std::move(id), std::move(sub));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<GraphicsState, CmdError>> instance_graphics(dispatch::CommandContext, std::string id) {
    auto task = graphics(std::move(id));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<GraphicsState, CmdError>> instance_set_graphics(dispatch::CommandContext, std::string id,
                                                                             GraphicsPreset preset) {
    auto task = pick_graphics(std::move(id), preset);
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<zr_mc::instance::options::GraphicsSwitch, CmdError>> instance_switch_graphics(
    dispatch::CommandContext, std::string id, GraphicsPreset preset) {
    auto task = switch_graphics_of(std::move(id), preset);
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<std::optional<GraphicsState>, CmdError>> instance_undo_graphics(dispatch::CommandContext,
                                                                                             std::string id,
                                                                                             std::string backup) {
    auto task = undo_graphics_of(std::move(id), std::move(backup));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<std::optional<ShaderView>, CmdError>> instance_shader(dispatch::CommandContext, std::string id) {
    auto task = shader(std::move(id));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<std::optional<ShaderView>, CmdError>> instance_set_shader(dispatch::CommandContext,
                                                                                       std::string id, bool on) {
    auto task = switch_shader(std::move(id), on);
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<void, CmdError>> instance_update_settings(dispatch::CommandContext, std::string id,
                                                                       InstanceSettingsView settings) {
    auto task = save_settings(std::move(id), std::move(settings));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<InstanceDetailView, CmdError>> instance_detail(dispatch::CommandContext, std::string id) {
    auto task = detail(std::move(id));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<std::vector<McVersionView>, CmdError>> minecraft_versions(dispatch::CommandContext) {
    auto task = game_version_choices();
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<std::vector<LoaderVersionView>, CmdError>> loader_versions(dispatch::CommandContext,
                                                                                        zr_mc::loaders::LoaderKind loader,
                                                                                        std::string mc_version) {
    auto task = loader_version_choices(loader, std::move(mc_version));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<void, CmdError>> mod_set_enabled(dispatch::CommandContext, std::string instance_id,
                                                              std::string file_name, bool enabled) {
    auto task = switch_mod(std::move(instance_id), std::move(file_name), enabled);
    co_return co_await std::move(task);
}

}  // namespace zorvanta_launcher_lib::commands::instances

#include "commands/instances/operations.hpp"

#include "commands/instances/creation.hpp"
#include "commands/instances/deletion.hpp"
#include "commands/instances/detail.hpp"
#include "commands/instances/graphics.hpp"
#include "commands/instances/mod_switch.hpp"
#include "commands/instances/servers.hpp"
#include "commands/instances/settings.hpp"
#include "commands/instances/shaders.hpp"
#include "commands/instances/versions.hpp"
#include "commands/instances/views.hpp"
#include "state/app_state.hpp"
#include "zr_mc/instance/defaults.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_auth/store.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_shell/app.hpp"
#include "zr_shell/plugins/desktop.hpp"

namespace zorvanta_launcher_lib::commands::instances {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using error::CmdError;

namespace {

std::expected<std::shared_ptr<state::AppState>, CmdError> app_state() {
    auto app = zr_shell::App::current();
    auto state = app ? app->state<state::AppState>() : nullptr;
    if (!state) return std::unexpected(CmdError::unexpected_with("the application state is not ready"));
    return state;
}

std::expected<fs::path, CmdError> instances_folder() {
    auto state = app_state();
    if (!state) return std::unexpected(state.error());
    return (*state)->data_dir() / "instances";
}

}  // namespace

asio::awaitable<std::expected<std::vector<InstanceView>, CmdError>> list() {
    auto instances = instances_folder();
    if (!instances) co_return std::unexpected(instances.error());
    auto listing = zr_mc::instance::store::list_instances(*instances);
    auto records = co_await std::move(listing);
    if (!records) co_return std::unexpected(CmdError::from_mc_error(records.error()));
    std::vector<InstanceView> views;
    views.reserve(records->size());
    for (const auto& record : *records) views.push_back(instance_view(*instances, record));
    // The home screen asks for the list as it first draws; the line marks that moment.
    ZR_DEBUG("zorvanta_launcher_lib::commands::instances", "listed the instances", {"count", views.size()});
    co_return views;
}

asio::awaitable<std::expected<InstanceView, CmdError>> create(NewInstanceRequest request) {
    auto instances = instances_folder();
    if (!instances) co_return std::unexpected(instances.error());
    auto creation = create_from_request(std::move(request), *instances, zr_mc::instance::defaults::total_memory_bytes());
    auto record = co_await std::move(creation);
    if (!record) co_return std::unexpected(record.error());
    co_return instance_view(*instances, *record);
}

asio::awaitable<std::expected<std::string, CmdError>> remove(std::string id) {
    auto state = app_state();
    if (!state) co_return std::unexpected(state.error());
    auto task = delete_instance(*state, std::move(id));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<InstanceView, CmdError>> restore(std::string trash_id) {
    auto state = app_state();
    if (!state) co_return std::unexpected(state.error());
    auto task = restore_instance(*state, std::move(trash_id));
    auto record = co_await std::move(task);
    if (!record) co_return std::unexpected(record.error());
    co_return instance_view((*state)->data_dir() / "instances", *record);
}

asio::awaitable<std::expected<std::vector<McVersionView>, CmdError>> game_version_choices() {
    auto state = app_state();
    if (!state) co_return std::unexpected(state.error());
    auto task = game_versions(*state);
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<std::vector<LoaderVersionView>, CmdError>> loader_version_choices(zr_mc::loaders::LoaderKind loader,
                                                                                               std::string mc_version) {
    auto state = app_state();
    if (!state) co_return std::unexpected(state.error());
    auto task = loader_versions_of(*state, loader, std::move(mc_version));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<InstanceDetailView, CmdError>> detail(std::string id) {
    auto state = app_state();
    if (!state) co_return std::unexpected(state.error());
    auto building = detail_view(*state, std::move(id), zr_mc::instance::defaults::total_memory_bytes());
    auto view = co_await std::move(building);
    if (!view) co_return std::unexpected(CmdError::from_mc_error(view.error()));
    co_return std::move(*view);
}

asio::awaitable<std::expected<ServerEditView, CmdError>> edit_servers(std::string instance_id,
                                                                     zr_mc::server::edit::ServerEdit edit) {
    auto state = app_state();
    if (!state) co_return std::unexpected(state.error());
    auto task = edit_server_list(*state, std::move(instance_id), std::move(edit));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<InstanceView, CmdError>> duplicate(std::string id) {
    auto state = app_state();
    if (!state) co_return std::unexpected(state.error());
    auto job = (*state)->content_jobs->begin("duplicate:" + zr_auth::store::random_uuid().to_string());
    const auto instances = (*state)->data_dir() / "instances";
    auto loading = zr_mc::instance::store::load_instance(instances, id);
    auto source = co_await std::move(loading);
    if (!source) co_return std::unexpected(CmdError::from_mc_error(source.error()));
    auto name = source->name + error::pick(" (copy)", " (kopya)");
    auto copying = zr_mc::instance::store::duplicate_instance(instances, std::move(id), std::move(name));
    auto copy = co_await std::move(copying);
    if (!copy) co_return std::unexpected(CmdError::from_mc_error(copy.error()));
    co_return instance_view(instances, *copy);
}

asio::awaitable<std::expected<void, CmdError>> open_folder(std::string id, std::optional<std::string> sub) {
    auto instances = instances_folder();
    if (!instances) co_return std::unexpected(instances.error());
    auto game_dir = zr_mc::gamefiles::instance_game_dir(*instances, id);
    if (!game_dir) co_return std::unexpected(CmdError::from_mc_error(game_dir.error()));
    // A sub-folder that could lead elsewhere opens the game folder itself.
    auto folder = *game_dir;
    if (sub && !sub->empty() && sub->find("..") == std::string::npos && sub->find(':') == std::string::npos &&
        !sub->starts_with('/'))
        folder /= *sub;
    auto making = zr_rt::spawn_blocking([folder] {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        return error;
    });
    if (auto made = co_await std::move(making); made) co_return std::unexpected(CmdError::unexpected_io(made));
    auto app = zr_shell::App::current();
    auto opener = app ? app->state<zr_shell::plugins::Opener>() : nullptr;
    if (!opener) opener = std::make_shared<zr_shell::plugins::Opener>();
    if (auto opened = opener->open_path(folder); !opened)
        co_return std::unexpected(CmdError::unexpected_with(opened.error()));
    co_return std::expected<void, CmdError>{};
}

asio::awaitable<std::expected<zr_mc::instance::options::GraphicsState, CmdError>> graphics(std::string id) {
    auto state = app_state();
    if (!state) co_return std::unexpected(state.error());
    auto task = graphics_state(*state, std::move(id));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<zr_mc::instance::options::GraphicsState, CmdError>> pick_graphics(
    std::string id, zr_mc::instance::options::GraphicsPreset preset) {
    auto state = app_state();
    if (!state) co_return std::unexpected(state.error());
    auto task = set_graphics(*state, std::move(id), preset);
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<zr_mc::instance::options::GraphicsSwitch, CmdError>> switch_graphics_of(
    std::string id, zr_mc::instance::options::GraphicsPreset preset) {
    auto state = app_state();
    if (!state) co_return std::unexpected(state.error());
    auto task = switch_graphics(*state, std::move(id), preset);
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<std::optional<zr_mc::instance::options::GraphicsState>, CmdError>> undo_graphics_of(
    std::string id, std::string backup) {
    auto state = app_state();
    if (!state) co_return std::unexpected(state.error());
    auto task = undo_graphics(*state, std::move(id), std::move(backup));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<std::optional<ShaderView>, CmdError>> shader(std::string id) {
    auto state = app_state();
    if (!state) co_return std::unexpected(state.error());
    auto task = shader_view(*state, std::move(id));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<std::optional<ShaderView>, CmdError>> switch_shader(std::string id, bool on) {
    auto state = app_state();
    if (!state) co_return std::unexpected(state.error());
    auto task = set_shader(*state, std::move(id), on);
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<void, CmdError>> save_settings(std::string id, InstanceSettingsView settings) {
    auto instances = instances_folder();
    if (!instances) co_return std::unexpected(instances.error());
    auto task = update_settings(*instances, std::move(id), std::move(settings));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<void, CmdError>> switch_mod(std::string instance_id, std::string file_name, bool enabled) {
    auto state = app_state();
    if (!state) co_return std::unexpected(state.error());
    auto task = set_mod_enabled(*state, std::move(instance_id), std::move(file_name), enabled);
    co_return co_await std::move(task);
}

}  // namespace zorvanta_launcher_lib::commands::instances

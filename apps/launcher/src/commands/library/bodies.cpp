// The library command bodies over one instance's folder: the generated thunk reads the
// arguments; each body calls its one operation.
#include "commands/library/instance_files.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.library.hpp"
#include "state/app_state.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::commands::library {

namespace asio = boost::asio;
using error::CmdError;

namespace {

std::shared_ptr<state::AppState> library_state() {
    auto app = zr_shell::App::current();
    return app ? app->state<state::AppState>() : nullptr;
}

CmdError state_not_ready() { return CmdError::unexpected_with("the application state is not ready"); }

}  // namespace

asio::awaitable<std::expected<std::vector<GameLogSessionView>, CmdError>> game_logs(dispatch::CommandContext,
                                                                                   std::string instance_id) {
    auto state = library_state();
    if (!state) co_return std::unexpected(state_not_ready());
    auto live = live_log_name(*state, instance_id);
    auto task = instance_logs(state->data_dir(), std::move(instance_id), std::move(live));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<InstanceDiskUsageView, CmdError>> instance_disk_usage(dispatch::CommandContext,
                                                                                   std::string instance_id,
                                                                                   std::string request_id) {
    auto state = library_state();
    if (!state) co_return std::unexpected(state_not_ready());
    auto task = measure_instance(state->data_dir() / "instances", std::move(instance_id), std::move(request_id));
    co_return co_await std::move(task);
}

void instance_disk_usage_cancel(const dispatch::CommandContext&, std::string request_id) { stop_measurement(request_id); }

asio::awaitable<std::expected<void, CmdError>> instance_set_group(dispatch::CommandContext, std::string instance_id,
                                                                 std::optional<std::string> group) {
    auto state = library_state();
    if (!state) co_return std::unexpected(state_not_ready());
    auto task = set_instance_group(state->data_dir() / "instances", std::move(instance_id), std::move(group));
    co_return co_await std::move(task);
}

}  // namespace zorvanta_launcher_lib::commands::library

// The launch command bodies: the generated thunk reads the arguments; each body calls its one
// operation.
#include "commands/launch/queries.hpp"
#include "commands/launch/run.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.launch.hpp"
#include "shot_copy/shot_copy.hpp"
#include "state/app_state.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.launch.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::commands::launch {

namespace asio = boost::asio;
using error::CmdError;

asio::awaitable<std::expected<void, CmdError>> launch_instance(dispatch::CommandContext, std::string instance_id,
                                                               bool auto_join, LaunchSettings settings,
                                                               dispatch::Channel<LaunchEventView> on_event) {
    auto events = std::make_shared<std::function<void(const LaunchEventView&)>>(
        [on_event](const LaunchEventView& event) { on_event.send(event); });
    auto task = play(std::move(instance_id), auto_join, std::move(settings), std::move(events),
                     [on_event] { on_event.end(); });
    co_return co_await std::move(task);
}

void launch_cancel(const dispatch::CommandContext&) { cancel_launch(); }

asio::awaitable<void> game_copy_screenshots(dispatch::CommandContext, bool enabled) {
    // Starting a watch waits for the main thread: never on it.
    co_await zr_rt::spawn_blocking([enabled] { shot_copy::set_screenshot_copy(enabled); });
}

std::vector<std::string> game_running(const dispatch::CommandContext&) {
    auto state = launcher_state();
    if (!state) return {};
    std::lock_guard lock(state->running_games_mutex);
    return running_instances(state->running_games);
}

std::vector<AdoptedGameView> game_adopted(const dispatch::CommandContext&) {
    auto state = launcher_state();
    if (!state) return {};
    std::lock_guard lock(state->running_games_mutex);
    return adopted_views(state->running_games);
}

asio::awaitable<std::expected<WorldOpenView, CmdError>> game_world_open(dispatch::CommandContext, std::string instance_id,
                                                                        std::string world) {
    auto task = world_open(std::move(instance_id), std::move(world));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<bool, CmdError>> game_memory_fits(dispatch::CommandContext, std::string instance_id) {
    auto task = memory_fits(std::move(instance_id));
    co_return co_await std::move(task);
}

}  // namespace zorvanta_launcher_lib::commands::launch

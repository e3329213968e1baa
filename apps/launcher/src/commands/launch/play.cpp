#include <atomic>

#include "commands/cleanup/round.hpp"
#include "commands/launch/room.hpp"
#include "commands/launch/run.hpp"
#include "overlay/switches.hpp"
#include "prepare/pacing.hpp"
#include "prepare/worker.hpp"
#include "state/app_state.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.launch.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::commands::launch {

namespace asio = boost::asio;
using error::CmdError;

namespace {

constexpr const char* target = "zorvanta_launcher_lib::commands::launch";

void cleanup_status_changed() {
    cleanup::emit_status_changed();
}

std::atomic<std::uint64_t> launch_counter{1};

}  // namespace

asio::awaitable<std::expected<void, CmdError>> play(std::string instance_id, bool auto_join, LaunchSettings settings,
                                                    EventSink events, std::function<void()> close_events) {
    auto timings = std::make_shared<LaunchTimings>();
    auto state = launcher_state();
    if (!state) co_return std::unexpected(CmdError::unexpected_with("the launcher's state is not ready"));
    // The overlay switches the page sent with this launch, each only when present.
    if (settings.overlay) overlay::set_overlay_enabled(state->data_dir(), *settings.overlay);
    if (settings.emoji) overlay::set_emoji_picker(state->data_dir(), *settings.emoji);
    if (settings.tweaks) overlay::set_client_tweaks(state->data_dir(), settings.tweaks->dialog_focus);

    // One launch at a time: a launch still being prepared stops when a newer one starts.
    CancelToken cancel;
    const auto number = std::to_string(launch_counter.fetch_add(1));
    std::optional<state::PreparingLaunch> replaced;
    {
        std::lock_guard lock(state->preparing_launch_mutex);
        replaced = std::exchange(state->preparing_launch, state::PreparingLaunch{cancel, number});
    }
    if (replaced) replaced->cancel.cancel();
    cleanup_status_changed();
    auto app = zr_shell::App::current();
    // The launch has the network and the disk to itself.
    // Awaited as a named task: this compiler destroys temporaries of a co_await expression twice.
    std::shared_ptr<prepare::Prepare> background = app ? app->state<prepare::Prepare>() : nullptr;
    auto stopping = prepare::stop_for_launch(std::move(background));
    co_await std::move(stopping);

    timings->mark("yield");
    const auto began = std::chrono::steady_clock::now();
    auto result = co_await run_launch(state, instance_id, auto_join, settings, events, close_events, cancel, timings);
    const bool was_cancelled = !result && cancel.is_cancelled();
    timings->finish(result ? "done" : was_cancelled ? "cancelled" : "error");

    {
        std::lock_guard lock(state->preparing_launch_mutex);
        if (state->preparing_launch && state->preparing_launch->launch_id == number) state->preparing_launch.reset();
    }
    cleanup_status_changed();
    bool games_run = false;
    {
        std::lock_guard lock(state->running_games_mutex);
        games_run = !state->running_games.empty();
    }
    if (app && !games_run) prepare::nudge(*app, zr_net::background::Nudge::Launch);

    if (result) co_return result;
    if (was_cancelled) {
        const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
        ZR_INFO(target, "launch cancelled", {"instance", instance_id}, {"after_ms", after.count()});
        send_event(events, LaunchEventView{LaunchEventView::Cancelled{}});
        if (close_events) close_events();
        co_return std::expected<void, CmdError>{};
    }
    // A launch that failed on a full disk says so, whatever step met it.
    std::optional<std::filesystem::path> game_folder;
    if (zr_mc::check_component(instance_id)) game_folder = state->data_dir() / "instances" / instance_id / "minecraft";
    auto failure = full_disk_error(std::move(result.error()), launch_game_paths(*state).data_dir, game_folder);
    send_event(events, LaunchEventView{LaunchEventView::Error{failure.code, failure.message, failure.details}});
    if (close_events) close_events();
    co_return std::unexpected(std::move(failure));
}

void cancel_launch() {
    auto state = launcher_state();
    if (!state) return;
    {
        std::lock_guard lock(state->preparing_launch_mutex);
        if (state->preparing_launch) {
            ZR_INFO(target, "launch cancel requested");
            state->preparing_launch->cancel.cancel();
        }
    }
    std::lock_guard lock(state->running_games_mutex);
    for (const auto& game : state->running_games) {
        if (game.ended || game.handle->window_shown.load()) continue;
        ZR_INFO(target, "launch cancelled while the game was opening; closing it", {"game", game.number});
        game.handle->end.cancel();
    }
}

}  // namespace zorvanta_launcher_lib::commands::launch

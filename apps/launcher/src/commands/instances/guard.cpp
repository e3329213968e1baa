#include "commands/instances/guard.hpp"

#include <algorithm>

#include "state/app_state.hpp"

namespace zorvanta_launcher_lib::commands::instances {

namespace asio = boost::asio;
using error::CmdError;

namespace {

std::expected<void, CmdError> no_game(state::AppState& state, const std::string& id, BlockedSetting setting) {
    std::lock_guard lock(state.running_games_mutex);
    if (std::ranges::none_of(state.running_games, [&](const state::RunningGame& game) { return game.instance_id == id; }))
        return {};
    return std::unexpected(CmdError::make("OYUN-ACIK", error::pick(setting.english, setting.turkish),
                                          "the game of instance " + id + " is running"));
}

}  // namespace

asio::awaitable<std::expected<InstanceLock::Guard, CmdError>> ensure_game_closed(std::shared_ptr<state::AppState> state,
                                                                                std::string instance_id,
                                                                                BlockedSetting setting) {
    if (auto closed = no_game(*state, instance_id, setting); !closed) co_return std::unexpected(closed.error());
    auto locking = state->content_jobs->instance_lock(instance_id)->lock();
    auto guard = co_await std::move(locking);
    // A game may have started while this edit waited for the lock.
    if (auto closed = no_game(*state, instance_id, setting); !closed) co_return std::unexpected(closed.error());
    co_return std::move(guard);
}

std::expected<void, CmdError> ensure_game_closed_for_mods(state::AppState& state, const std::string& instance_id) {
    if (auto closed = no_game(state, instance_id, {}); closed) return {};
    return std::unexpected(CmdError::make("OYUN-ACIK-MOD",
                                          error::pick("You can't change mods or the version while the game is open. "
                                                      "Close the game first.",
                                                      "Oyun açıkken modlar ve sürüm değiştirilemez. Önce oyunu kapat."),
                                          "the game of this instance is running"));
}

asio::awaitable<std::expected<InstanceLock::Guard, CmdError>> ensure_game_closed_for_graphics(
    std::shared_ptr<state::AppState> state, std::string instance_id) {
    auto task = ensure_game_closed(std::move(state), std::move(instance_id), graphics_setting);
    co_return co_await std::move(task);
}

}  // namespace zorvanta_launcher_lib::commands::instances

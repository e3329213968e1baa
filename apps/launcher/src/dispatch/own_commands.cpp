#include "dispatch/own_commands.hpp"

// The bodies below have the generated signatures. The generated declarations are not included:
// the generated types collide with the library types AppState brings in, and a signature that
// drifts fails to link with its thunk.

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>

#include "dispatch/context.hpp"
#include "error/cmd_error.hpp"
#include "state/app_state.hpp"
#include "zr_desktop/process.hpp"
#include "zr_log/log.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib {
namespace {

constexpr const char* target = "zorvanta_launcher_lib";

std::shared_ptr<state::AppState> managed_state() {
    auto app = zr_shell::App::current();
    return app ? app->state<state::AppState>() : nullptr;
}

std::string_view trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The handle of the game numbered `game`; the list's lock is held only while searching.
std::shared_ptr<state::GameHandle> running_game(state::AppState& state, std::uint64_t game) {
    std::lock_guard lock(state.running_games_mutex);
    auto found = std::ranges::find(state.running_games, game, &state::RunningGame::number);
    return found == state.running_games.end() ? nullptr : found->handle;
}

}  // namespace

namespace commands::content {

void request_content_check(const std::shared_ptr<state::AppState>& state, bool force) {
    static std::mutex last_mutex;
    static std::optional<std::chrono::steady_clock::time_point> last;
    {
        std::lock_guard lock(last_mutex);
        const auto now = std::chrono::steady_clock::now();
        if (!force && last && now - *last < std::chrono::seconds(300)) return;
        last = now;
    }
    if (!state || state->content_check_running.exchange(true)) return;
    auto content = state->content;
    if (!content) {
        // Nothing can check yet; the flag must not stay set, or no later request would run.
        state->content_check_running = false;
        ZR_DEBUG(target, "no content service to check with");
        return;
    }
    std::weak_ptr<state::AppState> weak = state;
    content->start_check([weak] {
        if (auto still = weak.lock()) still->content_check_running = false;
    });
}

void content_recheck(const dispatch::CommandContext&) { request_content_check(managed_state(), true); }

}  // namespace commands::content

namespace commands::launch {

void game_kill(const dispatch::CommandContext&, std::uint64_t game) {
    auto state = managed_state();
    if (!state) return;
    if (auto handle = running_game(*state, game)) {
        ZR_INFO(target, "ending the game at the player's word", {"game", game});
        handle->end.cancel();
    }
}

bool game_close(const dispatch::CommandContext&, std::uint64_t game) {
    auto state = managed_state();
    if (!state) return false;
    auto handle = running_game(*state, game);
    const std::uint32_t pid = handle ? handle->pid.load() : 0;
    if (pid == 0) return false;
    // As the game's own close button would: the process and every process it started.
    const bool asked = zr_desktop::close_process_tree(pid) > 0;
    ZR_INFO(target, "asked the game to close before it joins another server", {"asked", asked}, {"game", game});
    return asked;
}

}  // namespace commands::launch

namespace commands::diz {

std::expected<void, error::CmdError> diz_add(const dispatch::CommandContext&, std::string nickname) {
    auto state = managed_state();
    auto diz = state ? state->diz : nullptr;
    if (!diz) return std::unexpected(error::CmdError::unexpected_with("the DIZ manager is not running"));
    return diz->add(trim(nickname));
}

std::expected<void, error::CmdError> diz_send(const dispatch::CommandContext&, std::string id, std::string line) {
    auto state = managed_state();
    auto diz = state ? state->diz : nullptr;
    // Without the manager no account has a session.
    if (!diz) return std::unexpected(error::diz_not_connected("no session for " + id));
    return diz->send_console_line(id, line);
}

std::expected<void, error::CmdError> diz_set_show_script_commands(const dispatch::CommandContext&, bool show) {
    auto state = managed_state();
    auto diz = state ? state->diz : nullptr;
    auto saved = diz ? diz->save_show_script_commands(show)
                     : std::expected<void, std::string>(std::unexpected("the DIZ store is not running"));
    // A failed write is only logged: the command answers nothing either way.
    if (!saved) ZR_WARN("zr_diz::store", "could not save DIZ settings.json", {"error", saved.error()});
    return {};
}

}  // namespace commands::diz

namespace commands::cloud_diz_feat {
namespace {

void unwatch(std::string_view account, state::CloudDizSlot::Watch watch) {
    auto state = managed_state();
    if (auto live = state ? state->cloud_diz : nullptr) live->unwatch(account, watch);
}

}  // namespace

void cloud_diz_movement_unwatch(const dispatch::CommandContext&, std::string id) {
    unwatch(id, state::CloudDizSlot::Watch::Movement);
}

void cloud_diz_inventory_unwatch(const dispatch::CommandContext&, std::string id) {
    unwatch(id, state::CloudDizSlot::Watch::Inventory);
}

}  // namespace commands::cloud_diz_feat
}  // namespace zorvanta_launcher_lib

#include "commands/cleanup/round.hpp"
#include "commands/launch/adopted.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include <boost/asio/this_coro.hpp>

#include "commands/launch/game_end.hpp"
#include "commands/launch/run.hpp"
#include "prepare/pacing.hpp"
#include "state/app_state.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.launch.hpp"
#include "zr_api/types/zr_mc.launch.detached.hpp"
#include "zr_desktop/process.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/launch/detached.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::commands::launch {

namespace asio = boost::asio;
namespace fs = std::filesystem;

namespace {

constexpr const char* adopt_target = "zorvanta_launcher_lib::commands::launch";
constexpr std::int64_t longest_detached_ms = 86'400'000;

void emit_to_page(std::string_view event, std::string payload) {
    if (auto app = zr_shell::App::current()) app->emit(event, std::move(payload));
}

// The game log's last write, in milliseconds since the epoch.
std::optional<std::int64_t> latest_log_ms(const fs::path& game_dir) {
    struct stat info {};
    if (::stat((game_dir / "logs" / "latest.log").c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
}

// Enters an adopted game in the running list (games of the same folder share it); its number.
std::uint64_t follow_again(state::AppState& state, const zr_mc::launch::detached::DetachedGame& note) {
    const auto number = next_game_number();
    auto handle = std::make_shared<state::GameHandle>();
    handle->pid = note.pid;
    if (note.shown_at_ms) {
        handle->window_shown = true;
        handle->window_shown_ms = *note.shown_at_ms;
    }
    const fs::path game_dir = note.game_dir;
    {
        std::lock_guard lock(state.running_games_mutex);
        bool shares = false;
        for (auto& other : state.running_games)
            if (other.game_dir == game_dir) other.shares_folder = shares = true;
        state::RunningGame entry{.instance_id = note.instance_id,
                                 .number = number,
                                 .handle = handle,
                                 .game_dir = game_dir,
                                 .started = std::chrono::steady_clock::now(),
                                 .shares_folder = shares,
                                 .started_ms = note.started_at_ms,
                                 .adopted = true};
        if (note.account) {
            entry.account_id = note.account->id;
            entry.account_name = note.account->name;
        }
        state.running_games.push_back(std::move(entry));
    }
    return number;
}

}  // namespace

asio::awaitable<void> adopt_detached(std::shared_ptr<state::AppState> state, std::chrono::milliseconds check_interval) {
    // One small file, read once at start-up.
    std::vector<zr_mc::launch::detached::DetachedGame> notes = zr_mc::launch::detached::load_detached_games(state->data_dir());
    auto executor = co_await asio::this_coro::executor;
    for (std::size_t at = 0; at < notes.size(); ++at) {
        const auto& note = notes[at];
        std::optional<zr_mc::launch::process::RunningGame> adopted;
        adopted = co_await zr_mc::launch::detached::adopt_detached_game(note, check_interval);
        if (!adopted) {
            zr_rt::spawn(executor, count_detached_session(state, note), "detached game session");
            continue;
        }
        const auto number = follow_again(*state, note);
        ZR_INFO(adopt_target, "a game the last start left running is followed again", {"instance", note.instance_id},
                {"pid", note.pid});
        cleanup::emit_status_changed();
        const auto started_at = std::chrono::system_clock::time_point(std::chrono::milliseconds(note.started_at_ms));
        zr_rt::spawn(executor, watch_adopted_game(state, note.instance_id, number, std::move(*adopted), started_at),
                     "adopted game");
    }
}

std::size_t leave_running_games_note(state::AppState& state) {
    std::vector<zr_mc::launch::detached::DetachedGame> notes;
    {
        std::lock_guard lock(state.running_games_mutex);
        for (const auto& game : state.running_games) {
            const auto pid = game.handle->pid.load();
            if (game.ended || pid == 0) continue;
            const auto process_started = zr_desktop::process_alive(pid);
            if (!process_started) continue;
            zr_mc::launch::detached::DetachedGame note;
            note.instance_id = game.instance_id;
            note.pid = pid;
            note.process_started = *process_started;
            note.started_at_ms = std::max<std::int64_t>(game.started_ms, 0);
            if (const auto shown = game.handle->window_shown_ms.load(); game.handle->window_shown.load() && shown > 0)
                note.shown_at_ms = shown;
            note.game_dir = game.game_dir.string();
            if (game.account_id && game.account_name)
                note.account = zr_mc::launch::detached::GameAccount{*game.account_id, *game.account_name};
            notes.push_back(std::move(note));
        }
    }
    if (notes.empty()) return 0;
    if (auto saved = zr_mc::launch::detached::save_detached_games(state.data_dir(), notes); !saved) {
        ZR_WARN(adopt_target, "the running games' note was not left", {"error", to_string(saved.error())});
        return 0;
    }
    ZR_INFO(adopt_target, "the launcher quits while games run; they play on", {"games", notes.size()});
    return notes.size();
}

asio::awaitable<void> count_detached_session(std::shared_ptr<state::AppState> state,
                                             zr_mc::launch::detached::DetachedGame note) {
    const auto log_ms = latest_log_ms(note.game_dir);
    const bool usable = log_ms && *log_ms > note.started_at_ms;
    const auto played_ms = usable ? *log_ms - note.started_at_ms : 0;
    if (!note.shown_at_ms || !usable || played_ms <= 0 || played_ms > longest_detached_ms) {
        ZR_INFO(adopt_target, "the game left running ended meanwhile; its session is not known",
                {"instance", note.instance_id});
        co_return;
    }
    const zr_mc::instance::Instant ended{*log_ms / 1000, static_cast<std::uint32_t>((*log_ms % 1000) * 1'000'000)};
    auto recorded = co_await zr_mc::instance::store::modify_instance(
        state->data_dir() / "instances", note.instance_id, std::chrono::milliseconds(played_ms), ended);
    if (!recorded) {
        ZR_WARN(adopt_target, "could not record the detached game's play time", {"error", to_string(recorded.error())});
        co_return;
    }
    ZR_INFO(adopt_target, "the game left running ended meanwhile; its session is counted", {"instance", note.instance_id},
            {"played_secs", played_ms / 1000});
}

asio::awaitable<void> watch_adopted_game(std::shared_ptr<state::AppState> state, std::string instance_id,
                                         std::uint64_t number, zr_mc::launch::process::RunningGame game,
                                         std::chrono::system_clock::time_point started_at) {
    std::shared_ptr<state::GameHandle> handle;
    {
        std::lock_guard lock(state->running_games_mutex);
        for (const auto& entry : state->running_games)
            if (entry.number == number) handle = entry.handle;
    }
    if (!handle) handle = std::make_shared<state::GameHandle>();
    auto exit = co_await wait_for_game_end(std::move(game), handle, number);

    bool games_left = false;
    {
        std::lock_guard lock(state->running_games_mutex);
        std::erase_if(state->running_games, [&](const state::RunningGame& entry) { return entry.number == number; });
        games_left = !state->running_games.empty();
    }
    cleanup::emit_status_changed();
    if (!games_left && state->java) state->java->wake_updates();
    if (auto app = zr_shell::App::current(); app && !games_left)
        prepare::nudge(*app, zr_net::background::Nudge::GameEnded);

    if (got_to_play(exit.played_secs, exit.diagnosis.has_value()))
        co_await record_play_session(*state, instance_id, started_at, exit.runtime_secs,
                                     "could not record the adopted game's play time");
    emit_to_page("adopted-game-exited", to_json_text(AdoptedGameExit{number, instance_id}));
}

}  // namespace zorvanta_launcher_lib::commands::launch

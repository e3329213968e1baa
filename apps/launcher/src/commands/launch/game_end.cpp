#include "commands/launch/game_end.hpp"
#include "shot_copy/shot_copy.hpp"

#include "commands/cleanup/round.hpp"

#include <algorithm>
#include <mutex>
#include <variant>

#include <boost/asio/this_coro.hpp>

#include "commands/troubleshoot/crashes.hpp"
#include "prepare/pacing.hpp"
#include "state/app_state.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.launch.hpp"
#include "zr_api/types/zr_mc.launch.crash.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/launch/crash/store.hpp"
#include "zr_mc/launch/sessions.hpp"
#include "zr_mc/launch/util.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::commands::launch {

namespace asio = boost::asio;

namespace {

constexpr const char* target = "zorvanta_launcher_lib::commands::launch";

// Play time never counts the minutes of two overlapping games of one instance twice.
std::mutex sessions_mutex;
zr_mc::launch::sessions::Sessions& play_sessions() {
    static zr_mc::launch::sessions::Sessions sessions;
    return sessions;
}

asio::awaitable<std::monostate> until_cancelled(CancelToken token) {
    co_await token.wait();
    co_return std::monostate{};
}


// The instance's last crash, in the troubleshooter's memory and meta/last-crashes.json: a new
// crash replaces it; a good end marks it resolved.
void note_crash(commands::troubleshoot::Crashes& crashes, const std::string& instance_id,
                const zr_mc::launch::crash::CrashDiagnosis* diagnosis, std::optional<std::uint32_t> java_major) {
    if (!diagnosis) {
        crashes.resolve(instance_id);
        return;
    }
    std::optional<std::string> suspect;
    for (const auto& s : diagnosis->suspects)
        if (s.reason != zr_mc::launch::crash::SuspectReason::InStackTrace && (s.name || s.mod_id)) {
            suspect = s.name ? *s.name : *s.mod_id;
            break;
        }
    crashes.record(instance_id, {zr_mc::instance::now(), *diagnosis, java_major, suspect, false});
}

}  // namespace

asio::awaitable<zr_mc::launch::process::GameExit> wait_for_game_end(zr_mc::launch::process::RunningGame game,
                                                                    std::shared_ptr<state::GameHandle> handle,
                                                                    std::uint64_t number) {
    using zr_mc::launch::process::wait_for_exit;
    auto first = co_await zr_rt::select(wait_for_exit(game), until_cancelled(handle->end));
    if (first.index() == 0) co_return std::get<0>(std::move(first));
    ZR_INFO(target, "closing the game", {"game", number});
    auto stop = game.stop;
    stop.fire();
    co_return co_await wait_for_exit(game);
}

asio::awaitable<void> record_play_session(state::AppState& state, const std::string& instance_id,
                                          std::chrono::system_clock::time_point started_at, std::uint64_t runtime_secs,
                                          std::string_view failure) {
    std::chrono::nanoseconds fresh{};
    {
        std::lock_guard lock(sessions_mutex);
        fresh = play_sessions().record_session(instance_id, started_at, started_at + std::chrono::seconds(runtime_secs));
    }
    auto recorded = co_await zr_mc::instance::store::record_played(state.data_dir() / "instances", instance_id, fresh);
    if (!recorded) ZR_WARN(target, failure, {"error", to_string(recorded.error())});
}

std::optional<std::vector<std::filesystem::path>> list_screenshots(const std::filesystem::path& game_dir) {
    namespace fs = std::filesystem;
    const auto folder = game_dir / "screenshots";
    std::error_code ec;
    if (!fs::exists(folder, ec)) return ec ? std::nullopt : std::optional(std::vector<fs::path>{});
    std::vector<std::pair<fs::file_time_type, fs::path>> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entry;
        if (!it->is_regular_file(entry) || it->path().extension() != ".png") continue;
        found.emplace_back(it->last_write_time(entry), it->path());
    }
    if (ec) return std::nullopt;
    std::ranges::sort(found, [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    std::vector<fs::path> out;
    for (auto& [time, path] : found) out.push_back(std::move(path));
    return out;
}

bool got_to_play(std::optional<std::uint64_t> on_screen_secs, bool crashed) {
    return on_screen_secs && (!crashed || *on_screen_secs >= 60);
}

CrashView crash_view(const zr_mc::launch::crash::CrashDiagnosis& diagnosis, std::string instance_id,
                     bool has_own_jvm_args) {
    CrashView view;
    view.title = diagnosis.title_tr;
    view.hint = diagnosis.hint_tr;
    bool reset_args = false;
    for (const auto& action : diagnosis.suggested_actions) {
        view.actions.push_back(to_json_text(action));
        if (std::holds_alternative<zr_mc::launch::crash::SuggestedAction::ResetJvmArguments>(action.value))
            reset_args = true;
    }
    view.mods = diagnosis.mods;
    view.log_file = diagnosis.log_file;
    view.crash_report = diagnosis.crash_report;
    view.kind = diagnosis.kind;
    view.instance_id = std::move(instance_id);
    for (const auto& suspect : diagnosis.suspects) {
        auto name = suspect.name ? *suspect.name : suspect.mod_id ? *suspect.mod_id : suspect.file.value_or("");
        if (name.empty()) continue;
        view.suspects.push_back({std::move(name), suspect.reason, suspect.related,
                                 suspect.reason != zr_mc::launch::crash::SuspectReason::InStackTrace});
    }
    view.reset_jvm_args = reset_args && has_own_jvm_args;
    return view;
}

std::optional<aot::CrashFacts> aot_crash_facts(const zr_mc::launch::process::GameExit& exit) {
    if (!exit.diagnosis) return std::nullopt;
    aot::CrashFacts facts;
    if (exit.trace) {
        facts.suspect = exit.trace->key;
        if (exit.trace->native && exit.trace->native->fault == zr_mc::launch::crash::trace::NativeFault::Oom)
            facts.native_kind = "oom";
    }
    return facts;
}

asio::awaitable<void> run_game_end(GameEndInputs inputs) {
    auto exit = co_await wait_for_game_end(inputs.game, inputs.handle, inputs.number);
    inputs.ended->store(true);
    auto& state = *inputs.state;

    bool led = false;
    bool games_left = false;
    {
        std::lock_guard lock(state.running_games_mutex);
        auto& games = state.running_games;
        led = !games.empty() && games.front().number == inputs.number;
        std::erase_if(games, [&](const state::RunningGame& game) { return game.number == inputs.number; });
        games_left = !games.empty();
    }
    ZR_INFO(target, "a game ended", {"game", inputs.number}, {"led", led}, {"games_left", games_left});
    cleanup::emit_status_changed();
    if (!games_left && state.java) state.java->wake_updates();
    if (auto app = zr_shell::App::current(); app && !games_left)
        prepare::nudge(*app, zr_net::background::Nudge::GameEnded);

    const bool crashed = exit.diagnosis.has_value();
    aot::after_game(inputs.state, inputs.aot_plan, aot_crash_facts(exit), got_to_play(exit.played_secs, crashed),
                    co_await asio::this_coro::executor);
    bool own_jvm_args = false;
    if (auto instance = zr_mc::instance::store::load_instance_blocking(state.data_dir() / "instances", inputs.instance_id))
        own_jvm_args = !instance->jvm_args.empty();
    // A small file, read and written once per game.
    note_crash(*state.crashes, inputs.instance_id, crashed ? &*exit.diagnosis : nullptr, inputs.java_major);
    if (crashed)
        send_event(inputs.events, LaunchEventView{LaunchEventView::Crashed{crash_view(*exit.diagnosis, inputs.instance_id, own_jvm_args)}});

    if (got_to_play(exit.played_secs, crashed)) {
        co_await record_play_session(state, inputs.instance_id, inputs.started_at, exit.runtime_secs,
                                     "could not record play time");
    } else {
        const std::string on_screen = exit.played_secs ? std::to_string(*exit.played_secs) : "null";
        ZR_INFO(target, "the game never got to play; no play time recorded", {"runtime_secs", exit.runtime_secs},
                {"on_screen_secs", on_screen}, {"crashed", crashed});
    }

    if (inputs.post_exit && !inputs.post_exit->empty()) {
        auto hook = co_await run_hook_command(*inputs.post_exit, inputs.hook_env, inputs.game_dir, std::nullopt);
        if (hook.end != HookEnd::Done) ZR_WARN(target, "post-exit hook failed", {"detail", hook.failure});
    }

    if (inputs.screenshots_before) {
        std::vector<std::filesystem::path> fresh;
        if (auto now = list_screenshots(inputs.game_dir))
            for (auto& path : *now)
                if (!inputs.screenshots_before->contains(path.filename().string())) fresh.push_back(std::move(path));
        bool shared = false;
        {
            std::lock_guard lock(state.running_games_mutex);
            shared = std::ranges::any_of(state.running_games,
                                         [&](const state::RunningGame& game) { return game.game_dir == inputs.game_dir; });
        }
        auto& registry = zr_mc::launch::util::announced_screenshots();
        {
            std::lock_guard lock(registry.mutex);
            fresh = zr_mc::launch::util::take_unannounced_screenshots(registry, inputs.game_dir, std::move(fresh), shared);
        }
        if (!fresh.empty()) {
            std::vector<std::string> recent;
            for (std::size_t i = 0; i < fresh.size() && i < 3; ++i) recent.push_back(fresh[i].string());
            const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(fresh.size(), UINT32_MAX));
            send_event(inputs.events, LaunchEventView{LaunchEventView::NewScreenshots{count, std::move(recent)}});
        }
    }

    shot_copy::forget_game(inputs.number);
    send_event(inputs.events, LaunchEventView{LaunchEventView::Exited{exit.code, exit.runtime_secs}});
    if (inputs.close_events) inputs.close_events();
}

}  // namespace zorvanta_launcher_lib::commands::launch

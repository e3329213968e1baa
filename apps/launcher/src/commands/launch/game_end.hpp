// What follows a game the launcher started, once it ends: the running list, play time, the
// crash view and the last events of the launch.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "aot/aot.hpp"
#include "commands/launch/hooks.hpp"
#include "commands/launch/run.hpp"
#include "zr_mc/launch/process.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.launch.hpp"

namespace zorvanta_launcher_lib::state {
struct GameHandle;
}

namespace zorvanta_launcher_lib::commands::launch {

struct CrashView;

struct GameEndInputs {
    std::shared_ptr<state::AppState> state;
    std::string instance_id;
    std::filesystem::path game_dir;
    std::optional<std::uint32_t> java_major;
    std::shared_ptr<state::GameHandle> handle;
    zr_mc::launch::process::RunningGame game;
    EventSink events;
    std::uint64_t number = 0;
    std::chrono::system_clock::time_point started_at;
    // Set once the game has ended, so that no window event follows its exit.
    std::shared_ptr<std::atomic<bool>> ended;
    // Told after the last event of the launch.
    std::function<void()> close_events{};
    // The instance's post-exit command and the environment its hooks run with.
    std::optional<std::string> post_exit{};
    HookEnvironment hook_env{};
    // The screenshots that were there when the game started; none when they could not be listed.
    std::optional<std::set<std::string>> screenshots_before{};
    // The ahead-of-time cache plan this start applied (a cache used, or a recording), if any.
    std::optional<aot::StartPlan> aot_plan{};
};

// The screenshots of a game folder, newest first; none when the folder cannot be listed (a
// missing folder has none).
std::optional<std::vector<std::filesystem::path>> list_screenshots(const std::filesystem::path& game_dir);

// Whether the game counts as played: its window showed, and a crash came after a minute of
// play at the earliest.
bool got_to_play(std::optional<std::uint64_t> on_screen_secs, bool crashed);

// The crash dialog's view of a diagnosis.
CrashView crash_view(const zr_mc::launch::crash::CrashDiagnosis& diagnosis, std::string instance_id,
                     bool has_own_jvm_args);

// The game's end; a stop asked through the game's handle ends its whole process group first.
boost::asio::awaitable<zr_mc::launch::process::GameExit> wait_for_game_end(zr_mc::launch::process::RunningGame game,
                                                                           std::shared_ptr<state::GameHandle> handle,
                                                                           std::uint64_t number);

// Records a session of the instance that got to play and adds the part of it that overlaps none
// of the instance's sessions of the last day to its play time; a failure is logged as `failure`.
boost::asio::awaitable<void> record_play_session(state::AppState& state, const std::string& instance_id,
                                                 std::chrono::system_clock::time_point started_at,
                                                 std::uint64_t runtime_secs, std::string_view failure);

// What the crash analysis tells the ahead-of-time cache bookkeeping of an ended game.
std::optional<aot::CrashFacts> aot_crash_facts(const zr_mc::launch::process::GameExit& exit);

boost::asio::awaitable<void> run_game_end(GameEndInputs inputs);

}  // namespace zorvanta_launcher_lib::commands::launch

// Ahead-of-time class caches of Fabric games on Java 25 and newer: the plan at each start, the
// training files, giving up on a setup whose cache crashed, and the creation runs that turn
// recorded configurations into caches while no game runs.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/jobs.hpp"
#include "zr_mc/launch/aot.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::aot {

// The content configuration's `aotCache` feature; off until the configuration is applied.
std::atomic<bool>& aot_cache_flag();

std::filesystem::path aot_folder(const std::filesystem::path& data_dir);

// Free bytes of the file system that holds `path`.
std::optional<std::uint64_t> available_space(const std::filesystem::path& path);

struct StartPlan {
    std::filesystem::path folder;
    std::string instance_id;
    std::string key;
    zr_mc::launch::aot::AotPlan plan;
};

// For a game start, on the blocking pool: none when the start cannot have a cache.
std::optional<StartPlan> plan_launch(std::uint32_t java_major, const std::filesystem::path& java_home,
                                     const zr_mc::launch::command::GameCommand& command,
                                     const std::filesystem::path& client_jar, std::string_view instance_id,
                                     const std::filesystem::path& folder);

// Writes the training files from the command's JVM arguments; false (after a warning) when the
// start goes without AOT options.
bool prepare_aot_training(const StartPlan& plan, const std::filesystem::path& java,
                          const zr_mc::launch::command::GameCommand& command);

// What the crash analysis says of an ended game.
struct CrashFacts {
    std::string suspect;                     // "native/jvm", "native/java-code", ...
    std::optional<std::string> native_kind;  // "oom", ...
};

// After a game the launcher started has ended.
void after_game(const std::shared_ptr<state::AppState>& state, const std::optional<StartPlan>& plan,
                const std::optional<CrashFacts>& crash, bool got_through_opening,
                boost::asio::any_io_executor executor);

// Starts a creation run when the feature is on, no game runs and no run is going.
void schedule_creation(const std::shared_ptr<state::AppState>& state, boost::asio::any_io_executor executor);
// Stops the creation run that is going, if any (a game is about to start).
void pause_creation();
bool creation_running();

inline constexpr std::chrono::seconds creation_limit{600};

// Whether a Java recorded in the AOT folder may be run: the path comes from a file, so only a
// Java the launcher installed or found on the computer is started.
using TrustedJava = std::function<bool(const std::filesystem::path& java)>;
TrustedJava launcher_known_java(std::filesystem::path data_dir);

boost::asio::awaitable<void> run_creation(std::filesystem::path folder, commands::CancelToken token,
                                          std::uint64_t generation, TrustedJava trusted,
                                          std::chrono::milliseconds limit = creation_limit);

// Ninety seconds after start-up, the first creation run.
boost::asio::awaitable<void> creation_after_start(std::shared_ptr<state::AppState> state);

}  // namespace zorvanta_launcher_lib::aot

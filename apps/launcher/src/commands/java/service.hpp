// The Java service: what the Java commands share for the life of the launcher (the custom
// Java check cache, the answered Java questions, the scan of the computer's Javas, the runtime
// job mark) and the guarded swap of a staged runtime.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/cleanup/round.hpp"
#include "error/cmd_error.hpp"
#include "state/app_state.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/java/detect.hpp"
#include "zr_mc/java/prelaunch.hpp"
#include "zr_mc/java/runtime.hpp"

namespace zr_shell::plugins {
class Opener;
}

namespace zorvanta_launcher_lib::commands::java {

class JavaService : public state::JavaSlot, public std::enable_shared_from_this<JavaService> {
public:
    JavaService(std::weak_ptr<state::AppState> state, zr_mc::paths::GamePaths game,
                std::shared_ptr<const zr_shell::plugins::Opener> opener);

    bool job_running() override { return jobs_.load() > 0; }
    void wake_updates() override;

    std::shared_ptr<state::AppState> app_state() const { return state_.lock(); }
    const zr_mc::paths::GamePaths& game() const { return game_; }
    const zr_shell::plugins::Opener& opener() const { return *opener_; }
    zr_mc::java::prelaunch::CheckCache& check_cache() { return check_cache_; }

    // The Java questions the player chose to try anyway, this session.
    std::mutex answered_mutex;
    zr_mc::java::AnsweredProblems answered;

    // Marks a runtime job for as long as the mark lives; its start and end change what holds
    // the cleanup back.
    class JobMark {
    public:
        explicit JobMark(std::atomic<int>& jobs) : jobs_(&jobs) {
            ++*jobs_;
            cleanup::emit_status_changed();
        }
        JobMark(JobMark&& other) noexcept : jobs_(std::exchange(other.jobs_, nullptr)) {}
        JobMark(const JobMark&) = delete;
        ~JobMark() {
            if (!jobs_) return;
            --*jobs_;
            cleanup::emit_status_changed();
        }

    private:
        std::atomic<int>* jobs_;
    };
    JobMark begin_job() { return JobMark(jobs_); }

    // The Javas found on the computer, scanned again after five minutes or when asked.
    boost::asio::awaitable<std::vector<zr_mc::java::JavaInstall>> system_javas(bool rescan);
    // Whether a path belongs to the last scan (the only system paths a command acts on).
    bool known_system_java(const std::filesystem::path& path);

    // Waits until woken (a game ended) or the time passes; true when woken.
    boost::asio::awaitable<bool> wait_for_wake(std::chrono::milliseconds longest);

    // Ends the update worker at its next look.
    void stop() { stopped_ = true; wake_updates(); }
    bool stopped() const { return stopped_.load(); }

private:
    std::weak_ptr<state::AppState> state_;
    zr_mc::paths::GamePaths game_;
    std::shared_ptr<const zr_shell::plugins::Opener> opener_;
    zr_mc::java::prelaunch::CheckCache check_cache_;
    std::atomic<int> jobs_{0};
    std::atomic<bool> stopped_{false};
    std::atomic<std::uint64_t> wakes_{0};

    std::mutex scan_mutex_;
    std::optional<std::chrono::steady_clock::time_point> scanned_at_;
    std::vector<zr_mc::java::JavaInstall> scanned_;
};

// The service the command bodies work with; set once at start-up.
void install_service(std::shared_ptr<JavaService> service);
std::shared_ptr<JavaService> current_service();

// The game paths of the data folder, with a shared client of the launcher's own.
// The game servers a test may point the launcher at (ZORVANTA_LAUNCHER_STAND_IN_GAME_SERVERS):
// only an origin on this machine's loopback is taken; anything else gives none.
std::optional<std::string> loopback_game_origin(std::string_view value);
zr_mc::paths::GamePaths launcher_game_paths(const state::AppState& state);

// Swaps a staged runtime in only when no launch is being prepared and no game of the
// launcher runs; `InUse` otherwise, with nothing touched. Blocking.
std::expected<zr_mc::java::runtime::SwapOutcome, zr_mc::Error> apply_staged_runtime(state::AppState& state,
                                                                                    const std::filesystem::path& folder);

// Stages the index's current build of one installed runtime and swaps it in once no game
// runs. Gives the swap's outcome (NothingStaged when the installed build is current).
boost::asio::awaitable<std::expected<zr_mc::java::runtime::SwapOutcome, zr_mc::Error>> update_runtime(
    std::shared_ptr<JavaService> service, std::string component, std::string platform, bool wait_for_games);

// The background worker: on its schedule, updates every installed runtime whose build is
// not the index's current one; waits while a game runs.
boost::asio::awaitable<void> runtime_update_loop(std::shared_ptr<JavaService> service);

// The command error of a game-library failure.
error::CmdError cmd_error(const zr_mc::Error& error);

}  // namespace zorvanta_launcher_lib::commands::java

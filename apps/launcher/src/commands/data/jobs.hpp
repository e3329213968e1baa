// The data-job lock: at most one job works in the data folder at a time (a cleanup, a move of
// the data folder or the finishing of the last one, a pending reset); a second one is refused
// at once, never queued.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "commands/jobs.hpp"
#include "error/cmd_error.hpp"

namespace zorvanta_launcher_lib::commands::data {

enum class DataJobKind { Cleanup, Move, MoveFinishing, Reset };

class DataJobs;

// Holds the lock; dropping it frees the lock (also when its job failed or was cancelled).
class DataJobGuard {
public:
    explicit DataJobGuard(std::shared_ptr<DataJobs> jobs) : jobs_(std::move(jobs)) {}
    DataJobGuard(DataJobGuard&& other) noexcept = default;
    DataJobGuard& operator=(DataJobGuard&&) = delete;
    DataJobGuard(const DataJobGuard&) = delete;
    ~DataJobGuard();
    // Keeps the lock held until the process ends (a move waiting for the restart).
    void hold_until_exit() { jobs_.reset(); }

private:
    std::shared_ptr<DataJobs> jobs_;
};

class DataJobs : public std::enable_shared_from_this<DataJobs> {
public:
    // `on_change` is told after the lock was taken or freed (the cleanup status changed).
    explicit DataJobs(std::function<void()> on_change = {}) : on_change_(std::move(on_change)) {}

    // Takes the lock for `kind`; "VERI-MESGUL" with the held job's message when it is taken.
    // A refused move's token is dropped.
    std::expected<DataJobGuard, error::CmdError> begin(DataJobKind kind, std::optional<CancelToken> move_token = {});
    bool is_busy() const;
    std::optional<DataJobKind> current() const;
    // Cancels the held move's token; nothing when no move holds the lock.
    void cancel_move();

private:
    friend class DataJobGuard;
    void release();

    mutable std::mutex mutex_;
    std::optional<DataJobKind> job_;
    std::optional<CancelToken> move_token_;
    std::function<void()> on_change_;
};

// The running application's lock, made on first use (it tells the page through the
// "cleanup-status-changed" event).
std::shared_ptr<DataJobs> data_jobs();

}  // namespace zorvanta_launcher_lib::commands::data

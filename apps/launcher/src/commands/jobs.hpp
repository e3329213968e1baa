// Per-instance job tables: commands of one table never work on one instance at the same
// time, and the long ones can be stopped from the page by the job id it chose.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zr_rt/lock.hpp"
#include "zr_rt/time.hpp"

namespace zorvanta_launcher_lib::commands {

// A hierarchical cancellation token: cancelling it cancels every child; copies share one
// state.
class CancelToken {
public:
    CancelToken();
    CancelToken child() const;
    void cancel() const;
    bool is_cancelled() const;
    // Returns once cancelled.
    boost::asio::awaitable<void> wait() const;
    bool same_as(const CancelToken& other) const { return state_ == other.state_; }

private:
    struct State;
    std::shared_ptr<State> state_;
};

// The lock of one instance: content jobs, launches and the background preparation take it.
using InstanceLock = zr_rt::AsyncLock;

class JobTable;

// Holds a running job's entry; dropping it ends the job.
class JobGuard {
public:
    JobGuard(std::shared_ptr<JobTable> table, std::string job_id, CancelToken token);
    JobGuard(JobGuard&&) noexcept = default;
    JobGuard& operator=(JobGuard&&) = delete;
    ~JobGuard();

    const CancelToken& token() const { return token_; }
    const std::string& job_id() const { return job_id_; }

private:
    std::shared_ptr<JobTable> table_;
    std::string job_id_;
    CancelToken token_;
};

class JobTable : public std::enable_shared_from_this<JobTable> {
public:
    // `on_change` is told whenever the running jobs change (the cleanup status).
    explicit JobTable(std::function<void()> on_change = {});
    virtual ~JobTable() = default;

    // Registers a stoppable job; a job already running under the same id is stopped.
    JobGuard begin(std::string job_id);
    // Stops the job with that id, when there is one; the entry stays until the job ends.
    void cancel(std::string_view job_id);
    bool busy() const;
    std::size_t job_count() const;

    // The lock of one instance, made on first use and kept for the process.
    std::shared_ptr<InstanceLock> instance_lock(std::string_view instance_id);

private:
    friend class JobGuard;
    void end(const std::string& job_id, const CancelToken& token);

    std::function<void()> on_change_;
    mutable std::mutex jobs_mutex_;
    std::unordered_map<std::string, CancelToken> jobs_;
    std::mutex instances_mutex_;
    std::unordered_map<std::string, std::shared_ptr<InstanceLock>> instances_;
};

}  // namespace zorvanta_launcher_lib::commands

#include "commands/jobs.hpp"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <optional>

namespace zorvanta_launcher_lib::commands {

struct CancelToken::State {
    std::mutex mutex;
    bool cancelled = false;
    zr_rt::CancelSignal signal;
    std::vector<std::weak_ptr<State>> children;
};

CancelToken::CancelToken() : state_(std::make_shared<State>()) {}

CancelToken CancelToken::child() const {
    CancelToken made;
    bool cancel_now = false;
    {
        std::lock_guard lock(state_->mutex);
        cancel_now = state_->cancelled;
        if (!cancel_now) state_->children.push_back(made.state_);
    }
    if (cancel_now) made.cancel();
    return made;
}

void CancelToken::cancel() const {
    std::vector<std::weak_ptr<State>> children;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->cancelled) return;
        state_->cancelled = true;
        children.swap(state_->children);
    }
    state_->signal.fire();
    for (auto& weak : children) {
        if (auto child = weak.lock()) {
            CancelToken token;
            token.state_ = child;
            token.cancel();
        }
    }
}

bool CancelToken::is_cancelled() const {
    std::lock_guard lock(state_->mutex);
    return state_->cancelled;
}

boost::asio::awaitable<void> CancelToken::wait() const { return state_->signal.wait(); }

JobGuard::JobGuard(std::shared_ptr<JobTable> table, std::string job_id, CancelToken token)
    : table_(std::move(table)), job_id_(std::move(job_id)), token_(std::move(token)) {}

JobGuard::~JobGuard() {
    if (table_) table_->end(job_id_, token_);
}

JobTable::JobTable(std::function<void()> on_change) : on_change_(std::move(on_change)) {}

JobGuard JobTable::begin(std::string job_id) {
    CancelToken token;
    std::optional<CancelToken> older;
    {
        std::lock_guard lock(jobs_mutex_);
        auto [it, inserted] = jobs_.try_emplace(job_id, token);
        if (!inserted) {
            older = it->second;
            it->second = token;
        }
    }
    if (older) older->cancel();
    if (on_change_) on_change_();
    return JobGuard(shared_from_this(), std::move(job_id), token);
}

void JobTable::end(const std::string& job_id, const CancelToken& token) {
    {
        std::lock_guard lock(jobs_mutex_);
        // Only this job's own entry: a newer job under the same id keeps its entry.
        if (auto it = jobs_.find(job_id); it != jobs_.end() && it->second.same_as(token)) jobs_.erase(it);
    }
    if (on_change_) on_change_();
}

void JobTable::cancel(std::string_view job_id) {
    std::lock_guard lock(jobs_mutex_);
    if (auto it = jobs_.find(std::string(job_id)); it != jobs_.end()) it->second.cancel();
}

bool JobTable::busy() const {
    std::lock_guard lock(jobs_mutex_);
    return !jobs_.empty();
}

std::size_t JobTable::job_count() const {
    std::lock_guard lock(jobs_mutex_);
    return jobs_.size();
}

std::shared_ptr<InstanceLock> JobTable::instance_lock(std::string_view instance_id) {
    std::lock_guard lock(instances_mutex_);
    auto& slot = instances_[std::string(instance_id)];
    if (!slot) slot = std::make_shared<InstanceLock>();
    return slot;
}

}  // namespace zorvanta_launcher_lib::commands

#include "commands/data/jobs.hpp"

#include "commands/cleanup/round.hpp"

#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::commands::data {

using error::CmdError;

namespace {

std::string held_job_message(DataJobKind kind) {
    switch (kind) {
        case DataJobKind::Cleanup: return error::pick("A cleanup is running. Wait for it to finish.", "Temizlik sürüyor. Bitmesini bekle.");
        case DataJobKind::Move:
            return error::pick("The data folder is moving. Wait for it to finish.", "Veri klasörü taşınıyor. Bitmesini bekle.");
        case DataJobKind::MoveFinishing:
            return error::pick("The last move is finishing. Try again in a bit.", "Önceki taşıma tamamlanıyor. Biraz sonra tekrar dene.");
        case DataJobKind::Reset:
            return error::pick("The launcher is restarting to reset.", "Launcher sıfırlanmak için yeniden açılıyor.");
    }
    return {};
}

}  // namespace

DataJobGuard::~DataJobGuard() {
    if (jobs_) jobs_->release();
}

std::expected<DataJobGuard, CmdError> DataJobs::begin(DataJobKind kind, std::optional<CancelToken> move_token) {
    {
        std::lock_guard lock(mutex_);
        if (job_) return std::unexpected(CmdError::make("VERI-MESGUL", held_job_message(*job_), "another data job is running"));
        job_ = kind;
        if (kind == DataJobKind::Move) move_token_ = std::move(move_token);
    }
    if (on_change_) on_change_();
    return DataJobGuard(shared_from_this());
}

void DataJobs::release() {
    {
        std::lock_guard lock(mutex_);
        job_.reset();
        move_token_.reset();
    }
    if (on_change_) on_change_();
}

bool DataJobs::is_busy() const {
    std::lock_guard lock(mutex_);
    return job_.has_value();
}

std::optional<DataJobKind> DataJobs::current() const {
    std::lock_guard lock(mutex_);
    return job_;
}

void DataJobs::cancel_move() {
    std::lock_guard lock(mutex_);
    if (job_ == DataJobKind::Move && move_token_) move_token_->cancel();
}

std::shared_ptr<DataJobs> data_jobs() {
    static std::mutex making;
    std::lock_guard lock(making);
    auto app = zr_shell::App::current();
    if (!app) {
        static auto detached = std::make_shared<DataJobs>();
        return detached;
    }
    if (auto jobs = app->state<DataJobs>()) return jobs;
    app->manage(std::make_shared<DataJobs>([] { cleanup::emit_status_changed(); }));
    return app->state<DataJobs>();
}

}  // namespace zorvanta_launcher_lib::commands::data

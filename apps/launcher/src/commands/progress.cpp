#include "commands/progress.hpp"

#include <algorithm>

namespace zorvanta_launcher_lib::commands {

namespace {

constexpr unsigned job_download_count = 8;

JobProgressView counted_view(const zr_net::download::DownloadProgress& progress, std::string stage) {
    return JobProgressView{std::move(stage), job_percent(progress), progress.files_done, progress.files_total,
                           progress.bytes_per_sec};
}

}  // namespace

std::optional<double> job_percent(const zr_net::download::DownloadProgress& progress) {
    if (progress.bytes_total > 0)
        return std::min(100.0, static_cast<double>(progress.bytes_done) / static_cast<double>(progress.bytes_total) * 100.0);
    if (progress.files_total > 0)
        return std::min(100.0, static_cast<double>(progress.files_done) / static_cast<double>(progress.files_total) * 100.0);
    return std::nullopt;
}

JobProgressView download_view(const zr_net::download::DownloadProgress& progress, std::string stage) {
    return counted_view(progress, std::move(stage));
}

JobProgressView addon_view(const AddonInstallProgress& progress) {
    using Step = AddonInstallProgress::Step;
    switch (progress.step) {
        case Step::Resolving: return JobProgressView{"resolving", std::nullopt, 0, 0, 0};
        case Step::Downloading: return counted_view(progress.download, "downloading");
        case Step::Finishing: break;
    }
    return JobProgressView{"finishing", std::nullopt, 0, 0, 0};
}

JobProgressView set_sync_view(const SetSyncProgress& progress) {
    using Phase = SetSyncProgress::Phase;
    const char* stage = progress.phase == Phase::Downloading ? "downloading"
                        : progress.phase == Phase::Removing  ? "removing"
                                                             : "finishing";
    return counted_view(progress.download, stage);
}

void PackProgress::enter(std::string phase) {
    std::lock_guard lock(mutex_);
    current_ = std::move(phase);
}

commands::launch::ProgressView PackProgress::report(const zr_net::download::DownloadProgress& progress) {
    // With nothing known of the amount, the phase counts as done.
    double fraction = 1;
    if (progress.bytes_total > 0)
        fraction = static_cast<double>(progress.bytes_done) / static_cast<double>(progress.bytes_total);
    else if (progress.files_total > 0)
        fraction = static_cast<double>(progress.files_done) / static_cast<double>(progress.files_total);
    double overall = 0;
    {
        std::lock_guard lock(mutex_);
        if (current_) {
            auto band = std::ranges::find_if(bands_, [&](const Band& b) { return b.phase == *current_; });
            if (band != bands_.end()) {
                const double candidate = std::min(100.0, band->start + std::min(1.0, fraction) * (band->end - band->start));
                overall_ = std::max(overall_, candidate);
            }
        }
        overall = overall_;
    }
    std::optional<std::uint64_t> eta;
    if (progress.bytes_per_sec > 0 && progress.bytes_total > progress.bytes_done)
        eta = (progress.bytes_total - progress.bytes_done) / progress.bytes_per_sec;
    return commands::launch::ProgressView{"pack", overall, progress.files_done, progress.files_total,
                                          progress.bytes_per_sec, eta};
}

zr_net::download::DownloadOptions job_download_options(zr_net::download::CancelToken cancel) {
    zr_net::download::DownloadOptions options;
    options.progress_interval = std::chrono::milliseconds(120);
    options.cancel = std::move(cancel);
    options.concurrency = job_download_count;
    options.progress = nullptr;
    return options;
}

}  // namespace zorvanta_launcher_lib::commands

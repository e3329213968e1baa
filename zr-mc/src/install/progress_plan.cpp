#include "zr_mc/install/progress_plan.hpp"

#include <algorithm>

namespace zr_mc::install {
namespace {

double phase_weight(LaunchPhase phase) {
    switch (phase) {
        case LaunchPhase::Java: return 10;
        case LaunchPhase::Loader: return 12;
        case LaunchPhase::Files: return 70;
        case LaunchPhase::Pack: return 18;
    }
    return 0;
}

// Where a stage sits inside the files phase, in percent of the phase.
std::pair<double, double> files_share(InstallStage stage) {
    switch (stage) {
        case InstallStage::Metadata: return {0, 4};
        case InstallStage::Java: return {4, 22};
        case InstallStage::Libraries: return {22, 42};
        case InstallStage::Assets: return {42, 86};
        case InstallStage::Client: return {86, 93};
        case InstallStage::Natives: return {93, 99};
        case InstallStage::Done: return {100, 100};
        case InstallStage::Loader: break;
    }
    return {0, 0};
}

}  // namespace

ProgressPlan::ProgressPlan(const std::vector<LaunchPhase>& phases) {
    double sum = 0;
    for (auto phase : phases) sum += phase_weight(phase);
    double start = 0;
    for (auto phase : phases) {
        const double end = start + phase_weight(phase) / sum * 100.0;
        bands_.push_back(Band{start, phase, end});
        start = end;
    }
    if (!phases.empty()) current_ = phases.front();
}

void ProgressPlan::enter(LaunchPhase phase) {
    std::lock_guard lock(mutex_);
    current_ = phase;
    auto band = std::ranges::find(bands_, phase, &Band::phase);
    if (band != bands_.end()) percent_ = std::max(percent_, band->start);
}

double ProgressPlan::report(InstallStage stage, double fraction) {
    std::lock_guard lock(mutex_);
    if (!current_) return percent_;
    fraction = std::clamp(fraction, 0.0, 1.0);
    double value = 0;
    switch (*current_) {
        case LaunchPhase::Java:
            if (stage != InstallStage::Java) return percent_;
            value = fraction;
            break;
        case LaunchPhase::Loader:
            if (stage != InstallStage::Loader) return percent_;
            value = fraction;
            break;
        case LaunchPhase::Files: {
            if (stage == InstallStage::Loader) return percent_;
            auto [from, to] = files_share(stage);
            value = (from + fraction * (to - from)) / 100.0;
            break;
        }
        case LaunchPhase::Pack: return percent_;
    }
    auto band = std::ranges::find(bands_, *current_, &Band::phase);
    if (band == bands_.end()) return percent_;
    percent_ = std::max(percent_, std::min(100.0, band->start + value * (band->end - band->start)));
    return percent_;
}

double ProgressPlan::percent() const {
    std::lock_guard lock(mutex_);
    return percent_;
}

std::vector<ProgressPlan::Band> ProgressPlan::bands() const {
    std::lock_guard lock(mutex_);
    return bands_;
}

double stage_fraction(const zr_net::download::DownloadProgress& figures) {
    if (figures.bytes_total != 0)
        return static_cast<double>(figures.bytes_done) / static_cast<double>(figures.bytes_total);
    if (figures.files_total != 0)
        return static_cast<double>(figures.files_done) / static_cast<double>(figures.files_total);
    return 0;
}

}  // namespace zr_mc::install

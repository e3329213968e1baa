// One progress bar for a whole launch preparation: each phase present in this launch (the Java
// runtime, the mod loader, the game's files, the pack's files) owns a share of 0..100 by a fixed
// weight, and install stage reports move the bar within the current phase's share. The bar
// never goes back.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "zr_mc/install/install.hpp"

namespace zr_mc::install {

enum class LaunchPhase : std::uint8_t { Java = 0, Loader = 1, Files = 2, Pack = 3 };

class ProgressPlan {
public:
    struct Band {
        double start = 0;
        LaunchPhase phase = LaunchPhase::Files;
        double end = 0;
    };

    // `phases` in the order the preparation runs them; the first is current from the start.
    explicit ProgressPlan(const std::vector<LaunchPhase>& phases);

    // Makes `phase` current and raises the figure to the start of its band (a phase without a
    // band only becomes current).
    void enter(LaunchPhase phase);
    // Maps one stage report (its completed fraction, clamped to 0..1) into the current phase's
    // band when that phase counts the stage; gives the overall figure.
    double report(InstallStage stage, double fraction);

    double percent() const;
    std::vector<Band> bands() const;

private:
    mutable std::mutex mutex_;
    std::vector<Band> bands_;
    std::optional<LaunchPhase> current_;
    double percent_ = 0;
};

// The completed fraction of a report: bytes when their total is known, else files, else 0.
double stage_fraction(const zr_net::download::DownloadProgress& figures);

}  // namespace zr_mc::install

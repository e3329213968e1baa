// What long page commands share to report progress: the rule that turns counts into a
// percentage, the views built from the progress records of downloads, add-on installs and set
// synchronisation, the official pack's overall figure inside a launch, and the download options
// a job hands to the network client.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "zr_api/types/zorvanta_launcher_lib.commands.launch.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.modrinth.hpp"
#include "zr_net/download.hpp"

namespace zorvanta_launcher_lib::commands {

using modrinth::JobProgressView;

// Bytes when their total is known, else files; none while the amount of work is unknown. Never
// above 100.
std::optional<double> job_percent(const zr_net::download::DownloadProgress& progress);

// A download's view under `stage` ("downloading" for plain downloads).
JobProgressView download_view(const zr_net::download::DownloadProgress& progress, std::string stage = "downloading");

// An add-on install reports resolving, then its downloads, then finishing.
struct AddonInstallProgress {
    enum class Step : std::uint8_t { Resolving, Downloading, Finishing };
    Step step = Step::Resolving;
    zr_net::download::DownloadProgress download;
};
// Resolving and finishing carry no percentage and no counts.
JobProgressView addon_view(const AddonInstallProgress& progress);

// A set's synchronisation downloads, then removes what left the set, then finishes.
struct SetSyncProgress {
    enum class Phase : std::uint8_t { Downloading, Removing, Finishing };
    Phase phase = Phase::Downloading;
    zr_net::download::DownloadProgress download;
};
JobProgressView set_sync_view(const SetSyncProgress& progress);

// The official pack's synchronisation inside a launch: each phase fills its band of the launch's
// figure, which never goes back.
class PackProgress {
public:
    struct Band {
        double start = 0;
        std::string phase;
        double end = 0;
    };
    PackProgress(std::vector<Band> bands, double overall) : bands_(std::move(bands)), overall_(overall) {}

    void enter(std::string phase);
    // The launch's progress view for one download report of the current phase.
    commands::launch::ProgressView report(const zr_net::download::DownloadProgress& progress);

private:
    std::mutex mutex_;
    std::vector<Band> bands_;
    std::optional<std::string> current_;
    double overall_ = 0;
};

// The download options of a page job: reports every 120 ms, 8 files at a time, stopped with
// `cancel` (the job's own token follows it).
zr_net::download::DownloadOptions job_download_options(zr_net::download::CancelToken cancel);

}  // namespace zorvanta_launcher_lib::commands

// Progress of long page jobs: the percentage rule, the views of each kind of job and the
// official pack's figure inside a launch.
#include <gtest/gtest.h>

#include "commands/progress.hpp"

namespace {

namespace cmd = zorvanta_launcher_lib::commands;
using zr_net::download::DownloadProgress;

DownloadProgress counts(std::uint64_t files_done, std::uint64_t files_total, std::uint64_t bytes_done,
                        std::uint64_t bytes_total, std::uint64_t rate = 0) {
    DownloadProgress p;
    p.files_done = files_done;
    p.files_total = files_total;
    p.bytes_done = bytes_done;
    p.bytes_total = bytes_total;
    p.bytes_per_sec = rate;
    return p;
}

TEST(JobProgress, PercentFromBytesElseFilesElseUnknown) {
    struct Case {
        const char* name;
        DownloadProgress progress;
        std::optional<double> percent;
    };
    const Case cases[] = {
        {"nothing known", counts(0, 0, 0, 0), std::nullopt},
        {"bytes win over files", counts(3, 10, 50, 100), 50.0},
        {"files without bytes", counts(1, 4, 7, 0), 25.0},
        {"more done than the total", counts(0, 0, 150, 100), 100.0},
    };
    for (const auto& c : cases) EXPECT_EQ(cmd::job_percent(c.progress), c.percent) << c.name;
}

TEST(JobProgress, ViewsOfEachKindOfJob) {
    const auto downloading = counts(3, 10, 50, 100, 2048);
    EXPECT_EQ(to_json_text(cmd::download_view(downloading)),
              R"({"stage":"downloading","percent":50.0,"doneFiles":3,"totalFiles":10,"bytesPerSec":2048})");
    EXPECT_EQ(cmd::download_view(downloading, "pack").stage, "pack");
    EXPECT_EQ(to_json_text(cmd::download_view(counts(0, 0, 0, 0))),
              R"({"stage":"downloading","percent":null,"doneFiles":0,"totalFiles":0,"bytesPerSec":0})");

    using Step = cmd::AddonInstallProgress::Step;
    EXPECT_EQ(to_json_text(cmd::addon_view({Step::Resolving, downloading})),
              R"({"stage":"resolving","percent":null,"doneFiles":0,"totalFiles":0,"bytesPerSec":0})");
    EXPECT_EQ(cmd::addon_view({Step::Downloading, downloading}), cmd::download_view(downloading));
    EXPECT_EQ(to_json_text(cmd::addon_view({Step::Finishing, downloading})),
              R"({"stage":"finishing","percent":null,"doneFiles":0,"totalFiles":0,"bytesPerSec":0})");

    using Phase = cmd::SetSyncProgress::Phase;
    EXPECT_EQ(cmd::set_sync_view({Phase::Removing, downloading}), cmd::download_view(downloading, "removing"));
    EXPECT_EQ(cmd::set_sync_view({Phase::Finishing, downloading}).stage, "finishing");
}

// Each phase fills its band; a later report of an earlier phase never lowers the figure, and a
// report that knows no amount counts its phase as done.
TEST(JobProgress, OfficialPackFigureNeverGoesBack) {
    cmd::PackProgress pack({{0, "files", 80}, {80, "pack", 100}}, 10);
    auto before = pack.report(counts(1, 2, 0, 0));
    EXPECT_DOUBLE_EQ(before.percent, 10);  // no phase entered yet
    pack.enter("pack");
    auto half = pack.report(counts(1, 4, 500, 1000, 100));
    EXPECT_DOUBLE_EQ(half.percent, 90);
    EXPECT_EQ(half.stage, "pack");
    EXPECT_EQ(half.eta_secs, 5u);
    pack.enter("files");
    EXPECT_DOUBLE_EQ(pack.report(counts(1, 4, 0, 0)).percent, 90);
    pack.enter("pack");
    auto unknown = pack.report(counts(0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(unknown.percent, 100);
    EXPECT_FALSE(unknown.eta_secs);
    pack.enter("elsewhere");
    EXPECT_DOUBLE_EQ(pack.report(counts(0, 1, 0, 0)).percent, 100);
}

TEST(JobProgress, JobDownloadOptions) {
    zr_net::download::CancelToken job;
    const auto options = cmd::job_download_options(job);
    EXPECT_EQ(options.progress_interval, std::chrono::milliseconds(120));
    EXPECT_EQ(options.concurrency, 8u);
    EXPECT_FALSE(options.progress);
    job.cancel();
    EXPECT_TRUE(options.cancel.is_cancelled());
}

}  // namespace

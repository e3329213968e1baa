// The background preparation's checks and its sink: which reason holds a run back, how progress
// becomes the command bar's status, and which notices wait for the next launch.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "prepare/worker.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.launch.hpp"
#include "zr_api/types/zorvanta_launcher_lib.prepare.hpp"
#include "zr_api/types/zr_social.protocol.hpp"

namespace {

namespace prep = zorvanta_launcher_lib::prepare;
using zr_net::background::Hold;
using Answer = prep::SystemProbe::Answer;
using zorvanta_launcher_lib::commands::launch::LaunchEventView;

// A computer that lets background work go.
prep::Conditions free_computer() {
    prep::Conditions c;
    c.wanted = true;
    c.system.power_saver = Answer::No;
    c.system.metered = Answer::No;
    c.system.cost_confirmed = true;
    return c;
}

TEST(PrepareWorker, TheFirstReasonHoldsTheRun) {
    struct Case {
        const char* name;
        void (*change)(prep::Conditions&);
        std::optional<Hold> hold;
    };
    const Case cases[] = {
        {"free", [](prep::Conditions&) {}, std::nullopt},
        {"this platform's probe", [](prep::Conditions& c) { c.system = {}; }, Hold::Metered},
        {"not wanted beats a game", [](prep::Conditions& c) { c.wanted = false; c.game = true; }, Hold::Off},
        {"a game beats a job", [](prep::Conditions& c) { c.game = true; c.busy = true; }, Hold::Game},
        {"a job", [](prep::Conditions& c) { c.busy = true; }, Hold::Busy},
        {"full screen", [](prep::Conditions& c) { c.system.full_screen = true; }, Hold::FullScreen},
        {"power saving", [](prep::Conditions& c) { c.system.power_saver = Answer::Yes; }, Hold::PowerSaver},
        {"power saving unknown goes", [](prep::Conditions& c) { c.system.power_saver = Answer::Unknown; }, std::nullopt},
        {"unknown metering beats offline",
         [](prep::Conditions& c) { c.system.metered = Answer::Unknown; c.system.connectivity = 1; }, Hold::Metered},
        {"offline", [](prep::Conditions& c) { c.system.connectivity = 2; }, Hold::Offline},
        {"unknown connectivity goes", [](prep::Conditions& c) { c.system.connectivity = 3; }, std::nullopt},
        {"cost not confirmed", [](prep::Conditions& c) { c.system.cost_confirmed = false; }, Hold::Metered},
        {"metered", [](prep::Conditions& c) { c.system.metered = Answer::Yes; }, Hold::Metered},
        {"a cost flag", [](prep::Conditions& c) { c.system.cost_flags[1] = true; }, Hold::Metered},
    };
    for (const auto& c : cases) {
        auto conditions = free_computer();
        c.change(conditions);
        EXPECT_EQ(prep::hold_of(conditions), c.hold) << c.name;
    }
}

LaunchEventView progress(double percent) {
    zorvanta_launcher_lib::commands::launch::ProgressView view;
    view.stage = "assets";
    view.percent = percent;
    return LaunchEventView{LaunchEventView::Progress{view}};
}

double shown_percent(prep::Prepare& prepare) {
    std::lock_guard lock(prepare.mutex);
    return std::get<prep::PrepareStatusView::Preparing>(prepare.status.value).percent;
}

// The status never goes back within a run, stays within 0..100 and is sent to the page at most
// when the whole percent changed and half a second passed.
TEST(PrepareWorker, ProgressMovesTheStatusForwardAndIsSentSparingly) {
    prep::Prepare prepare;
    prep::take_run_event(prepare, "a", progress(12.3));
    EXPECT_DOUBLE_EQ(shown_percent(prepare), 12.3);
    EXPECT_EQ(prepare.last_percent, 12u);
    const auto first_emit = prepare.last_emit;
    ASSERT_TRUE(first_emit);

    prep::take_run_event(prepare, "a", progress(12.9));
    prep::take_run_event(prepare, "a", progress(13.1));  // within 500 ms: not sent
    EXPECT_EQ(prepare.last_emit, first_emit);
    EXPECT_EQ(prepare.last_percent, 12u);
    prepare.last_emit = *first_emit - std::chrono::milliseconds(600);
    prep::take_run_event(prepare, "a", progress(13.2));
    EXPECT_EQ(prepare.last_percent, 13u);

    prep::take_run_event(prepare, "a", progress(40));
    prep::take_run_event(prepare, "a", progress(35));
    prep::take_run_event(prepare, "a", progress(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_DOUBLE_EQ(shown_percent(prepare), 40);
    prep::take_run_event(prepare, "a", progress(250));
    EXPECT_DOUBLE_EQ(shown_percent(prepare), 100);
    // Another instance starts from its own figure.
    prep::take_run_event(prepare, "b", progress(-5));
    EXPECT_DOUBLE_EQ(shown_percent(prepare), 0);
}

// Pack and mod notices wait for the next launch, the later of one kind replacing the earlier;
// other events are not kept.
TEST(PrepareWorker, NoticesWaitForTheNextLaunchOfTheirInstance) {
    prep::Prepare prepare;
    prep::take_run_event(prepare, "a", LaunchEventView{LaunchEventView::PackUpdated{"Pack", "1.0", std::nullopt, 3}});
    prep::take_run_event(prepare, "a", LaunchEventView{LaunchEventView::PackVersionDropped{"1.20.1", "1.21.4"}});
    prep::take_run_event(prepare, "a", LaunchEventView{LaunchEventView::PackUpdated{"Pack", "1.1", std::nullopt, 5}});
    prep::take_run_event(prepare, "a", LaunchEventView{LaunchEventView::Offline{}});
    prep::take_run_event(prepare, "b", LaunchEventView{LaunchEventView::Launching{}});

    EXPECT_TRUE(prep::take_launch_events(&prepare, "b").empty());
    const auto kept = prep::take_launch_events(&prepare, "a");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], (LaunchEventView{LaunchEventView::PackVersionDropped{"1.20.1", "1.21.4"}}));
    EXPECT_EQ(kept[1], (LaunchEventView{LaunchEventView::PackUpdated{"Pack", "1.1", std::nullopt, 5}}));
    EXPECT_TRUE(prep::take_launch_events(&prepare, "a").empty());
    EXPECT_TRUE(prep::take_launch_events(nullptr, "a").empty());
}

}  // namespace

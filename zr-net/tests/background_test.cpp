#include "zr_net/background.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace bg = zr_net::background;
using Clock = bg::Pacing::Clock;
using std::chrono::seconds;

seconds due_in(const bg::Pacing& pacing, Clock::time_point now) {
    EXPECT_TRUE(pacing.next_run.has_value());
    return pacing.next_run ? std::chrono::duration_cast<seconds>(*pacing.next_run - now) : seconds{-1};
}

TEST(BackgroundPacing, NudgesOnlyBringTheNextPassForward) {
    const auto start = Clock::time_point{} + std::chrono::hours(1);
    bg::Pacing launch_first;
    launch_first.nudge(bg::Nudge::Launch, start);
    launch_first.nudge(bg::Nudge::Choice, start + seconds{1});
    EXPECT_EQ(due_in(launch_first, start), seconds{4});

    bg::Pacing choice_first;
    choice_first.nudge(bg::Nudge::Choice, start);
    choice_first.nudge(bg::Nudge::Launch, start + seconds{1});
    EXPECT_EQ(due_in(choice_first, start), seconds{3});

    for (auto [reason, delay, resets] : std::vector<std::tuple<bg::Nudge, int, bool>>{
             {bg::Nudge::Startup, 45, true}, {bg::Nudge::Choice, 3, true}, {bg::Nudge::Content, 5, true},
             {bg::Nudge::Launch, 30, false}, {bg::Nudge::GameEnded, 60, false}}) {
        bg::Pacing pacing;
        pacing.tries = 2;
        pacing.nudge(reason, start);
        EXPECT_EQ(due_in(pacing, start), seconds{delay});
        EXPECT_EQ(pacing.tries, resets ? 0u : 2u);
    }
}

// The waits a series of outcomes schedules, each recorded at a fresh `now` after the last
// pass ran (the due time is cleared when a pass starts); -1 where nothing is scheduled.
std::vector<int> waits(bg::Pacing& pacing, const std::vector<bg::Outcome>& outcomes) {
    std::vector<int> out;
    auto now = Clock::time_point{} + std::chrono::hours(10);
    for (const auto& outcome : outcomes) {
        pacing.next_run.reset();
        pacing.record(outcome, now);
        out.push_back(pacing.next_run ? static_cast<int>(std::chrono::duration_cast<seconds>(*pacing.next_run - now).count())
                                      : -1);
        now += std::chrono::hours(1);
    }
    return out;
}

TEST(BackgroundPacing, OutcomesSetTheNextPass) {
    const auto busy = bg::Outcome::held(bg::Hold::Busy);
    const auto full_screen = bg::Outcome::held(bg::Hold::FullScreen);
    const auto offline = bg::Outcome::held(bg::Hold::Offline);
    const auto failed = bg::Outcome::failed();
    struct Case {
        const char* name;
        std::vector<bg::Outcome> outcomes;
        std::vector<int> waits;
    };
    const Case cases[] = {
        {"busy six times", {busy, busy, busy, busy, full_screen, busy}, {60, 120, 240, 480, 900, 900}},
        {"another hold restarts the streak", {busy, busy, offline, busy}, {60, 120, -1, 60}},
        {"failures retry three times", {failed, failed, failed, failed}, {300, 600, 1200, -1}},
        {"a stopped pass keeps the retry count", {failed, bg::Outcome::stopped(), failed}, {300, -1, 600}},
        {"ready resets the retries", {failed, failed, bg::Outcome::ready(), failed}, {300, 600, -1, 300}},
        {"holds that wait for a nudge", {bg::Outcome::held(bg::Hold::Game), bg::Outcome::held(bg::Hold::Metered)}, {-1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bg::Pacing pacing;
        EXPECT_EQ(waits(pacing, c.outcomes), c.waits);
    }

    bg::Pacing pacing;
    waits(pacing, {failed, failed, failed, failed});
    pacing.nudge(bg::Nudge::Choice, Clock::time_point{});
    EXPECT_EQ(waits(pacing, {failed}), std::vector<int>{300});

    bg::Pacing saturated;
    saturated.streak = std::numeric_limits<std::uint32_t>::max();
    EXPECT_EQ(waits(saturated, {busy}), std::vector<int>{900});
    EXPECT_EQ(saturated.streak, std::numeric_limits<std::uint32_t>::max());
}

TEST(BackgroundPacing, AScheduledPassIsNeverPutLater) {
    const auto now = Clock::time_point{} + std::chrono::hours(1);
    bg::Pacing pacing;
    pacing.nudge(bg::Nudge::Choice, now);
    pacing.record(bg::Outcome::held(bg::Hold::Busy), now);
    EXPECT_EQ(due_in(pacing, now), seconds{3});
}

}  // namespace

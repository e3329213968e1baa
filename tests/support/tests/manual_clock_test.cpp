#include "zr_testkit/manual_clock.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(ManualClock, MovesOnlyWhenToldAndSteadyTimeNeverGoesBack) {
    zr_testkit::ManualClock manual;
    const zr_rt::Clock& clock = manual;
    const auto wall = clock.now();
    const auto steady = clock.steady_now();
    EXPECT_EQ(wall, zr_testkit::ManualClock::default_start);
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(clock.now(), wall);
    EXPECT_EQ(clock.steady_now(), steady);

    manual.advance(25h + 1ms);
    EXPECT_EQ(clock.now() - wall, 25h + 1ms);
    EXPECT_EQ(clock.steady_now() - steady, 25h + 1ms);

    // A wall clock set back (a user fixing the date) leaves steady time alone.
    manual.set_now(wall - 24h);
    EXPECT_EQ(clock.now(), wall - 24h);
    EXPECT_EQ(clock.steady_now() - steady, 25h + 1ms);
    EXPECT_GT(clock.steady_now() - 10min, std::chrono::steady_clock::time_point{});

    EXPECT_THROW(manual.advance(-1s), std::invalid_argument);
    EXPECT_EQ(clock.steady_now() - steady, 25h + 1ms);
}

TEST(ManualClock, ReadersOnOtherThreadsSeeEveryStepWhole) {
    zr_testkit::ManualClock manual;
    const auto wall = manual.now();
    const auto steady = manual.steady_now();
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) {
            // Both clocks move by the same steps, so a reader may see them apart only when a
            // step lands between its two reads; never by less than nothing.
            const auto steady_moved = manual.steady_now() - steady;
            const auto wall_moved = manual.now() - wall;
            if (wall_moved < steady_moved)
                ++torn;
        }
    });
    for (int i = 0; i < 20000; ++i)
        manual.advance(1s);
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(manual.now() - wall, 20000s);
}

}  // namespace

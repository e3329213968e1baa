// A preparation step raced against the launch's token: its own answer when it ends first, else
// the cancellation once it ended by itself within its grace or was dropped after it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "commands/launch/step.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_testkit/log_capture.hpp"

namespace {

namespace launch_step = zorvanta_launcher_lib::commands::launch;
using StepClock = std::chrono::steady_clock;

boost::asio::awaitable<std::expected<int, zorvanta_launcher_lib::error::CmdError>> step_taking(
    std::chrono::milliseconds time, int value) {
    co_await zr_rt::sleep_for(time);
    co_return value;
}

TEST(CancellableStep, AnswersTheStepOrTheCancellationWithinTheGrace) {
    auto runtime = zr_rt::Runtime::create({}).value();
    struct Case {
        const char* name;
        std::chrono::milliseconds step_time;
        bool cancel;
        const char* logged;  // the log line's fields, when cancelled
        std::chrono::milliseconds shortest, longest;
    };
    // The bounds leave room for a loaded machine; the log's `stopped` tells the two cancelled
    // cases apart.
    const Case cases[] = {
        {"ends first", std::chrono::milliseconds(50), false, nullptr, std::chrono::milliseconds(40),
         std::chrono::milliseconds(1000)},
        // The step succeeded, but after the token fired: its result is dropped.
        {"ends within the grace", std::chrono::milliseconds(100), true, "stopped=true after_ms=",
         std::chrono::milliseconds(90), std::chrono::milliseconds(490)},
        {"dropped", std::chrono::milliseconds(20000), true, "stopped=false after_ms=",
         std::chrono::milliseconds(490), std::chrono::milliseconds(2000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto log = zr_testkit::LogCapture::install("info");
        const zorvanta_launcher_lib::commands::CancelToken cancel;
        if (c.cancel) cancel.cancel();
        const auto began = StepClock::now();
        auto answer = zr_rt::block_on(*runtime, launch_step::cancellable_step(cancel, step_taking(c.step_time, 7)));
        const auto took = StepClock::now() - began;
        EXPECT_GE(took, c.shortest);
        EXPECT_LT(took, c.longest);
        if (!c.cancel) {
            ASSERT_TRUE(answer.has_value());
            ASSERT_TRUE(answer->has_value());
            EXPECT_EQ(**answer, 7);
            EXPECT_FALSE(log->contains("cancelled preparation step ended"));
            continue;
        }
        ASSERT_FALSE(answer.has_value());
        EXPECT_EQ(answer.error().code, "IPTAL");
        EXPECT_EQ(answer.error().details, "launch cancelled");
        EXPECT_TRUE(log->contains(std::string("cancelled preparation step ended ") + c.logged))
            << testing::PrintToString(log->lines());
    }
    zr_log::set_sink(nullptr);
    runtime->shutdown();
}

}  // namespace

#include "zr_testkit/display.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "zr_testkit/env.hpp"

namespace {

using zr_testkit::ScopedEnv;

TEST(DisplayGuards, RunUnderWithDisplayAndNameWhatIsMissingElsewhere) {
    // CTest runs this binary through scripts/with-display, so both are present.
    EXPECT_EQ(zr_testkit::display_missing(), std::nullopt);
    EXPECT_EQ(zr_testkit::private_session_bus_missing(), std::nullopt);
    {
        ScopedEnv display("DISPLAY", std::nullopt);
        auto reason = zr_testkit::display_missing();
        ASSERT_TRUE(reason);
        EXPECT_NE(reason->find("no DISPLAY"), std::string::npos);
    }
    {
        ScopedEnv marker("ZR_DISPLAY_READY", std::nullopt);
        auto reason = zr_testkit::private_session_bus_missing();
        ASSERT_TRUE(reason);
        EXPECT_NE(reason->find("not the private one"), std::string::npos);
    }
    {
        ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zr-test-bus");
        auto reason = zr_testkit::private_session_bus_missing();
        ASSERT_TRUE(reason);
        EXPECT_NE(reason->find("does not answer"), std::string::npos);
    }
}

TEST(DisplayGuards, MacroSkipsAndLeavesTheTestWithTheReason) {
    testing::TestPartResultArray results;
    bool went_on = false;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        ScopedEnv display("DISPLAY", "");
        [&] {
            ZR_REQUIRE_DISPLAY();
            went_on = true;
        }();
    }
    EXPECT_FALSE(went_on);
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results.GetTestPartResult(0).skipped());
    EXPECT_NE(std::string(results.GetTestPartResult(0).message()).find("no DISPLAY"), std::string::npos);
}

}  // namespace

#include "zr_testkit/display.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Sets or removes one variable for a scope.
class EnvScope {
public:
    EnvScope(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvScope() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DisplayGuards, RunUnderWithDisplayAndNameWhatIsMissingElsewhere) {
    // CTest runs this binary through scripts/with-display, so both are present.
    EXPECT_EQ(zr_testkit::display_missing(), std::nullopt);
    EXPECT_EQ(zr_testkit::private_session_bus_missing(), std::nullopt);
    {
        EnvScope display("DISPLAY", nullptr);
        auto reason = zr_testkit::display_missing();
        ASSERT_TRUE(reason);
        EXPECT_NE(reason->find("no DISPLAY"), std::string::npos);
    }
    {
        EnvScope marker("ZR_DISPLAY_READY", nullptr);
        auto reason = zr_testkit::private_session_bus_missing();
        ASSERT_TRUE(reason);
        EXPECT_NE(reason->find("not the private one"), std::string::npos);
    }
    {
        EnvScope bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zr-test-bus");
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
        EnvScope display("DISPLAY", "");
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

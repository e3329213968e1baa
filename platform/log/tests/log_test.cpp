#include "zr_log/log.hpp"

#include <gtest/gtest.h>

#include <mutex>

namespace {

TEST(LogFilter, LongestTargetPrefixDecides) {
    std::vector<std::string> warnings;
    auto filter = zr_log::Filter::parse("info,zorvanta_launcher_lib=debug,zr_=debug,zr_net=warn,bad=loud,=info", &warnings);
    struct Case {
        zr_log::Level level;
        std::string_view target;
        bool enabled;
    };
    const Case cases[] = {
        {zr_log::Level::Debug, "zorvanta_launcher_lib::identity", true},
        {zr_log::Level::Trace, "zorvanta_launcher_lib", false},
        {zr_log::Level::Debug, "zr_mc::install", true},
        {zr_log::Level::Info, "zr_net.download", false},
        {zr_log::Level::Warn, "zr_net.download", true},
        {zr_log::Level::Debug, "tungstenite", false},
        {zr_log::Level::Info, "tungstenite", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target));
        EXPECT_EQ(filter.enabled(c.level, c.target), c.enabled);
    }
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "ignoring log filter directive 'bad=loud'");
    EXPECT_EQ(filter.most_verbose(), static_cast<int>(zr_log::Level::Debug));
}

TEST(LogFilter, OffSilencesATarget) {
    auto filter = zr_log::Filter::parse("debug,noisy=off");
    EXPECT_FALSE(filter.enabled(zr_log::Level::Error, "noisy::inner"));
    EXPECT_TRUE(filter.enabled(zr_log::Level::Debug, "quiet"));
}

class Capture : public zr_log::Sink {
public:
    void write(const zr_log::Record& record) override {
        std::lock_guard lock(mutex);
        lines.push_back(zr_log::format_line(record));
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST(Log, FieldsAreFormattedOnlyWhenEnabled) {
    auto capture = std::make_shared<Capture>();
    zr_log::set_sink(capture);
    zr_log::set_filter(zr_log::Filter::parse("info"));
    int formatted = 0;
    auto expensive = [&] {
        ++formatted;
        return std::string("value with space");
    };
    ZR_DEBUG("zr_test", "hidden", {"key", expensive()});
    ZR_INFO("zr_test", "shown", {"key", expensive()}, {"count", 3}, {"ok", true}, {"path", std::filesystem::path("/tmp/a")});
    ZR_WARN("zr_test", "plain");
    zr_log::set_sink(nullptr);
    EXPECT_EQ(formatted, 1);
    ASSERT_EQ(capture->lines.size(), 2u);
    EXPECT_EQ(capture->lines[0], "zr_test: shown key=\"value with space\" count=3 ok=true path=/tmp/a");
    EXPECT_EQ(capture->lines[1], "zr_test: plain");
}

}  // namespace

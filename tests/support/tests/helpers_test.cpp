#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "zr_testkit/env.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/log_capture.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(ScopedEnv, SetsOrRemovesForTheScopeAndPutsTheOldStateBack) {
    struct Case { const char* name; std::optional<std::string> before, during; };
    const Case cases[] = {
        {"set over absent", std::nullopt, "inner"},
        {"set over set", "outer", "inner"},
        {"remove a set one", "outer", std::nullopt},
        {"remove an absent one", std::nullopt, std::nullopt},
        {"set to empty", "outer", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before)
            ::setenv("ZR_TESTKIT_SCOPED", c.before->c_str(), 1);
        else
            ::unsetenv("ZR_TESTKIT_SCOPED");
        {
            zr_testkit::ScopedEnv scoped("ZR_TESTKIT_SCOPED", c.during);
            EXPECT_EQ(zr_testkit::env_value("ZR_TESTKIT_SCOPED"), c.during);
        }
        EXPECT_EQ(zr_testkit::env_value("ZR_TESTKIT_SCOPED"), c.before);
    }
    ::unsetenv("ZR_TESTKIT_SCOPED");
}

TEST(Files, WriteCreatesFoldersReplacesAndKeepsBytes) {
    zr_testkit::TempDir folder;
    const auto path = folder.path() / "a" / "b" / "file.bin";
    const std::string bytes("one\0two\r\nüç", 12);
    zr_testkit::write_file(path, "longer text that gets replaced");
    zr_testkit::write_file(path, bytes);
    EXPECT_EQ(zr_testkit::read_file(path), bytes);
    EXPECT_EQ(fs::file_size(path), bytes.size());
    EXPECT_EQ(zr_testkit::read_file(folder.path() / "missing"), "");
}

TEST(LogCapture, RecordsWhatTheFilterLetsThroughUntilCleared) {
    auto capture = zr_testkit::LogCapture::install("info");
    ZR_DEBUG("zr_testkit.capture", "hidden");
    ZR_WARN("zr_testkit.capture", "shown");
    ASSERT_EQ(capture->lines().size(), 1u);
    EXPECT_TRUE(capture->lines().front().starts_with("WARN ")) << capture->lines().front();
    EXPECT_TRUE(capture->contains("zr_testkit.capture"));
    EXPECT_TRUE(capture->contains("shown"));
    EXPECT_FALSE(capture->contains("hidden"));
    capture->clear();
    EXPECT_TRUE(capture->lines().empty());
    zr_log::set_sink(nullptr);
}

}  // namespace

// The small rules of an instance's detail page and version choices: time texts, the settings
// shown for a bare record and which game version is marked recommended.
#include <gtest/gtest.h>

#include "commands/instances/detail.hpp"
#include "commands/instances/versions.hpp"

namespace {

namespace instances = zorvanta_launcher_lib::commands::instances;

TEST(InstanceDetailTimes, WholeSecondsHaveNoFractionAndOutOfRangeIsEmpty) {
    struct Case {
        std::optional<std::int64_t> ms;
        std::string_view text;
    };
    const Case cases[] = {{0, "1970-01-01T00:00:00Z"},
                          {1500, "1970-01-01T00:00:01.5Z"},
                          {-1, "1969-12-31T23:59:59.999Z"},
                          {1714588200000, "2024-05-01T18:30:00Z"},
                          {std::nullopt, ""},
                          {253'402'207'200'001, ""},
                          {-377'705'023'201'001, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms ? std::to_string(*c.ms) : "none");
        EXPECT_EQ(instances::time_text(c.ms), c.text);
    }
}

TEST(InstanceDetailSettings, ABareRecordShowsTheDefaultWindowAndEmptyHooks) {
    zr_mc::instance::Instance record;
    record.memory = {1024, 4096};
    record.hooks.wrapper = "gamemoderun";
    auto view = instances::settings_view(record);
    EXPECT_EQ(view.java_mode, "auto");
    EXPECT_EQ(view.java_path, std::nullopt);
    EXPECT_EQ(view.width, 1280u);
    EXPECT_EQ(view.height, 720u);
    EXPECT_EQ(view.pre_launch, "");
    EXPECT_EQ(view.wrapper, "gamemoderun");
    EXPECT_EQ(view.max_memory_mb, 4096u);
}

TEST(GameVersionChoices, OnlyTheExactRecommendedIdIsMarked) {
    zr_mc::version::manifest::VersionManifest manifest;
    manifest.versions.push_back({"26.1.2", zr_mc::version::manifest::VersionType::Release, "u", "t", "r1", "s", 1});
    manifest.versions.push_back({"26.1.2-rc1", zr_mc::version::manifest::VersionType::Other, "u", "t", "r2", "s", 1});
    auto views = instances::mc_version_views(manifest, "26.1.2");
    ASSERT_EQ(views.size(), 2u);
    EXPECT_TRUE(views[0].recommended);
    EXPECT_FALSE(views[1].recommended);
    EXPECT_EQ(views[1].kind, "snapshot");
    EXPECT_EQ(views[1].release_time, "r2");
    for (const auto& view : instances::mc_version_views(manifest, "27.0")) EXPECT_FALSE(view.recommended);
}

}  // namespace

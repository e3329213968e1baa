#include "zr_mc/instance/options.hpp"

#include <gtest/gtest.h>

#include "zr_rt/runtime.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"


namespace {

namespace fs = std::filesystem;
using namespace zr_mc::instance;
using namespace zr_mc::instance::options;

fs::path fixtures() {
    const char* dir = std::getenv("ZR_FIXTURES_DIR");
    return dir ? fs::path(dir) : fs::path("../shared/fixtures");
}

TEST(VersionFloorTest, ReadsReleasesAndSnapshots) {
    struct Case {
        std::string_view version;
        VersionFloor floor;
        bool at_least;
    };
    const Case cases[] = {
        {"1.20.1", quoted_text_floor, true},     {"1.21.11-pre3", quoted_text_floor, true}, {"25w44a", quoted_text_floor, true},
        {"  1.19 ", quoted_text_floor, true},    {"1.18.2", quoted_text_floor, false},     {"22w10a", quoted_text_floor, false},
        {"1.7", presets_floor, false},           {"1.7.2", presets_floor, true},           {"1.7.10", presets_floor, true},
        {"b1.7.3", presets_floor, false},        {"1", presets_floor, false},              {"2.0", presets_floor, true},
        {"0.30", presets_floor, false},          {"13w38a", presets_floor, true},          {"13w37b", presets_floor, false},
        {"1..7", presets_floor, false},          {"", presets_floor, false},               {"1.21.11", {25, 41, 21, 11}, true},
        {"1.21.10", {25, 41, 21, 11}, false},    {"+1.+19", quoted_text_floor, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(mc_version_at_least(c.version, c.floor), c.at_least);
    }
}

TEST(OptionsLines, KeepEveryTerminator) {
    auto lines = split_options_lines("a:1\r\nb:2\nc");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].terminator, "\r\n");
    EXPECT_EQ(lines[1].content, "b:2");
    EXPECT_EQ(lines[2].terminator, "");
    EXPECT_TRUE(split_options_lines("").empty());
    EXPECT_FALSE(setting_key(":x"));
    EXPECT_FALSE(setting_key("\xff:x"));
}

TEST(ApplyPreset, WritesIntoLinesAndAppendsTheRest) {
    // CR LF, no final newline, no cloudRange line: the appended block uses CR LF.
    auto written = apply_preset_to_options("renderDistance:2\r\nfov:1.0", "1.21.6", GraphicsPreset::Quality);
    EXPECT_TRUE(written.starts_with("renderDistance:16\r\nfov:1.0\r\nsimulationDistance:10\r\n")) << written;
    EXPECT_NE(written.find("cloudRange:64\r\n"), std::string::npos);
    EXPECT_NE(written.find("renderClouds:\"true\"\r\n"), std::string::npos);
    EXPECT_EQ(written.find("\n", written.size() - 1), written.size() - 1);

    // A 1.20 file keeps and rewrites a leftover fancyGraphics line but gets none appended.
    auto leftover = apply_preset_to_options("fancyGraphics:false\n", "1.20", GraphicsPreset::Balanced);
    EXPECT_TRUE(leftover.starts_with("fancyGraphics:true\n"));
    EXPECT_NE(leftover.find("graphicsMode:1\n"), std::string::npos);
    EXPECT_EQ(apply_preset_to_options("", "1.20", GraphicsPreset::Balanced).find("fancyGraphics"), std::string::npos);

    // 1.17 has no simulationDistance: the line stays as it was.
    auto old = apply_preset_to_options("simulationDistance:3\n", "1.17.1", GraphicsPreset::Smooth);
    EXPECT_TRUE(old.starts_with("simulationDistance:3\n"));
    EXPECT_EQ(old.find("simulationDistance", 1), std::string::npos);

    EXPECT_EQ(apply_preset_to_options("RenderDistance:2\nrenderDistance:3\nrenderDistance:4\n", "1.12.2", GraphicsPreset::Smooth)
                  .substr(0, 51),
              "RenderDistance:2\nrenderDistance:8\nrenderDistance:8\n");
    EXPECT_NE(apply_preset_to_options("", "1.12", GraphicsPreset::Balanced).find("renderClouds:fast\n"), std::string::npos);
    EXPECT_NE(apply_preset_to_options("", "1.7.10", GraphicsPreset::Balanced).find("clouds:true\n"), std::string::npos);
    EXPECT_NE(apply_preset_to_options("", "1.21.11", GraphicsPreset::Smooth).find("graphicsPreset:\"custom\"\n"), std::string::npos);
    EXPECT_NE(apply_preset_to_options("", "1.20.1", GraphicsPreset::Smooth).find("entityDistanceScaling:0.75\n"), std::string::npos);
    EXPECT_NE(apply_preset_to_options("", "1.20.1", GraphicsPreset::Quality).find("entityDistanceScaling:1.0\n"), std::string::npos);
    EXPECT_EQ(apply_preset_to_options("x", "1.6.4", GraphicsPreset::Quality), "x");
}

TEST(MatchingPreset, ToleratesEquivalentSpellings) {
    for (const char* version : {"1.7.10", "1.8.9", "1.12.2", "1.16.5", "1.19.4", "1.20.1", "1.21.6", "1.21.11", "24w10a"})
        for (auto preset : {GraphicsPreset::Smooth, GraphicsPreset::Balanced, GraphicsPreset::Quality}) {
            SCOPED_TRACE(std::string(version) + " " + std::string(to_word(preset)));
            EXPECT_EQ(matching_preset(apply_preset_to_options("", version, preset), version), preset);
        }
    auto balanced = apply_preset_to_options("", "1.20.1", GraphicsPreset::Balanced);
    auto replace = [](std::string text, std::string_view from, std::string_view to) {
        return text.replace(text.find(from), from.size(), to);
    };
    EXPECT_EQ(matching_preset(replace(balanced, "entityDistanceScaling:1.0", "entityDistanceScaling:1"), "1.20.1"), GraphicsPreset::Balanced);
    EXPECT_EQ(matching_preset(replace(balanced, "renderClouds:\"fast\"", "renderClouds:fast"), "1.20.1"), GraphicsPreset::Balanced);
    EXPECT_EQ(matching_preset(balanced + "renderDistance:16\n", "1.20.1"), std::nullopt);
    EXPECT_EQ(matching_preset(replace(balanced, "particles:0\n", ""), "1.20.1"), std::nullopt);
    EXPECT_EQ(matching_preset("", "1.20.1"), std::nullopt);
}

TEST(UndoSwitch, GivesTheBackupOrKeepsLaterChanges) {
    std::string backup = "fov:1.0\nrenderDistance:5\nlang:tr_tr\n";
    auto switched = apply_preset_to_options(backup, "1.20.1", GraphicsPreset::Quality);
    EXPECT_EQ(undo_graphics_switch(backup, switched, "1.20.1"), backup);
    auto changed = switched;
    changed.replace(changed.find("lang:tr_tr"), 10, "lang:en_gb");
    EXPECT_EQ(undo_graphics_switch(backup, changed, "1.20.1"), "fov:1.0\nrenderDistance:5\nlang:en_gb\n");
}

TEST(RealFiles, PresetRoundTripKeepsEveryOtherByte) {
    struct Case {
        const char* file;
        const char* version;
    };
    const Case cases[] = {{"1.8.9-pvp-client.txt", "1.8.9"},     {"1.12.2-ru_ru-mod-keys.txt", "1.12.2"},
                          {"1.16.5-crlf-resourcepacks.txt", "1.16.5"}, {"1.19.4-fabric.txt", "1.19.4"},
                          {"1.20.1-zh_cn-forge.txt", "1.20.1"},  {"1.21.11-create-jei.txt", "1.21.11"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto original = zr_testkit::read_file(fixtures() / "options-txt" / c.file);
        auto switched = apply_preset_to_options(original, c.version, GraphicsPreset::Smooth);
        EXPECT_EQ(matching_preset(switched, c.version), GraphicsPreset::Smooth);
        EXPECT_EQ(undo_graphics_switch(original, switched, c.version), original);
        bool crlf = original.find("\r\n") != std::string::npos;
        for (const auto& line : split_options_lines(switched))
            if (!line.terminator.empty()) {
                EXPECT_EQ(line.terminator == "\r\n", crlf) << line.content;
            }
    }
}

TEST(GraphicsStateFiles, FirstLaunchPickSwitchAndUnsupported) {
    auto runtime = *zr_rt::Runtime::create({.workers = 2});
    zr_testkit::TempDir dir;
    auto game = dir.path() / "inst" / "minecraft";
    fs::create_directories(game);
    auto state = [&](std::string version) { return zr_rt::block_on(*runtime, read_graphics_state(game, version)); };
    auto expected_first = is_capable_computer() ? GraphicsPreset::Balanced : GraphicsPreset::Smooth;
    EXPECT_EQ(state("1.20.1"), (GraphicsState{GraphicsState::FirstLaunch{expected_first}}));
    EXPECT_EQ(state("1.7"), (GraphicsState{GraphicsState::Unsupported{}}));

    auto pick = zr_rt::block_on(*runtime, switch_graphics_preset(game, "1.20.1", GraphicsPreset::Quality));
    ASSERT_TRUE(pick);
    EXPECT_EQ(*pick, (GraphicsState{GraphicsState::FirstLaunch{GraphicsPreset::Quality}}));
    EXPECT_EQ(zr_testkit::read_file(dir.path() / "inst" / ".launcher" / "graphics-preset"), "quality");
    EXPECT_EQ(state("1.20.1"), (GraphicsState{GraphicsState::FirstLaunch{GraphicsPreset::Quality}}));

    zr_testkit::write_file(game / "options.txt", "lang:tr_tr\n");
    EXPECT_EQ(state("1.20.1"), (GraphicsState{GraphicsState::Custom{}}));
    auto applied = zr_rt::block_on(*runtime, switch_graphics_preset(game, "1.20.1", GraphicsPreset::Smooth));
    ASSERT_TRUE(applied);
    EXPECT_EQ(state("1.20.1"), (GraphicsState{GraphicsState::Preset{GraphicsPreset::Smooth}}));
    EXPECT_FALSE(fs::exists(dir.path() / "inst" / ".launcher" / "graphics-preset"));
    EXPECT_TRUE(zr_testkit::read_file(game / "options.txt").starts_with("lang:tr_tr\n"));

    auto refused = zr_rt::block_on(*runtime, switch_graphics_preset(game, "1.6.4", GraphicsPreset::Smooth));
    ASSERT_FALSE(refused);
    EXPECT_NE(to_string(refused.error()).find("graphics presets need Minecraft 1.7.2 or newer (got 1.6.4)"), std::string::npos);
}

TEST(GraphicsStateFiles, LinkedOptionsFileStaysALink) {
    zr_testkit::TempDir dir;
    auto game = dir.path() / "minecraft";
    zr_testkit::write_file(dir.path() / "shared-options.txt", "lang:tr_tr\n");
    fs::create_directories(game);
    fs::create_symlink(dir.path() / "shared-options.txt", game / "options.txt");
    ASSERT_TRUE(switch_graphics_preset_blocking(game, "1.20.1", GraphicsPreset::Balanced));
    EXPECT_TRUE(fs::is_symlink(game / "options.txt"));
    EXPECT_EQ(matching_preset(zr_testkit::read_file(dir.path() / "shared-options.txt"), "1.20.1"), GraphicsPreset::Balanced);
}

TEST(CapableComputer, NeedsFiveProcessorsAndMoreThanEightAndAHalfGib) {
    EXPECT_TRUE(is_capable_computer(8, 16384));
    EXPECT_FALSE(is_capable_computer(8, 8192));
    EXPECT_FALSE(is_capable_computer(4, 16384));
    EXPECT_TRUE(is_capable_computer(0, 0));
    EXPECT_TRUE(is_capable_computer(6, 0));
    EXPECT_FALSE(is_capable_computer(0, 4096));
}

}  // namespace

#include "zr_mc/instance/packs.hpp"

#include <gtest/gtest.h>

#include "zr_mc/gamefiles.hpp"
#include "zr_mc/instance/mod_configs.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/log_capture.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zr_mc::instance;
using Edit = packs::ResourcePackEdit::Kind;

TEST(ResourcePacks, EnableAndRemove) {
    struct Case {
        std::string name, text;
        bool enable;
        std::vector<std::string> packs;
        Edit kind;
        std::string result;
    };
    const Case cases[] = {
        {"no list line", "lang:tr_tr", true, {"A.zip", "B.zip"}, Edit::Rewritten,
         "lang:tr_tr\nresourcePacks:[\"vanilla\",\"file/B.zip\",\"file/A.zip\"]\n"},
        {"empty file", "", true, {"A.zip"}, Edit::Rewritten, "resourcePacks:[\"vanilla\",\"file/A.zip\"]\n"},
        {"empty value", "resourcePacks:\r\nx:1\r\n", true, {"A.zip"}, Edit::Rewritten, "resourcePacks:[\"file/A.zip\"]\r\nx:1\r\n"},
        {"two lines, last counts", "resourcePacks:[\"x\"]\nresourcePacks:[]\n", true, {"A.zip"}, Edit::Rewritten,
         "resourcePacks:[\"x\"]\nresourcePacks:[\"file/A.zip\"]\n"},
        {"spaced key is no list", "resourcePacks :[\"x\"]\r\n", true, {"A.zip"}, Edit::Rewritten,
         "resourcePacks :[\"x\"]\r\nresourcePacks:[\"vanilla\",\"file/A.zip\"]\r\n"},
        {"unfinished array", "resourcePacks:[\"vanilla\"", true, {"A.zip"}, Edit::UnreadableList, ""},
        {"unfinished array, remove", "resourcePacks:[\"vanilla\"", false, {"A.zip"}, Edit::UnreadableList, ""},
        {"all listed", "resourcePacks:[\"file/A.zip\"]", true, {"A.zip"}, Edit::Unchanged, ""},
        {"remove", "resourcePacks:[\"vanilla\",\"file/A.zip\",\"file/B.zip\"]\n", false, {"A.zip"}, Edit::Rewritten,
         "resourcePacks:[\"vanilla\",\"file/B.zip\"]\n"},
        {"remove missing", "lang:x\n", false, {"A.zip"}, Edit::Unchanged, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto edit = c.enable ? packs::enable_resource_packs(c.text, c.packs) : packs::remove_resource_packs(c.text, c.packs);
        EXPECT_EQ(edit.kind, c.kind);
        EXPECT_EQ(edit.text, c.result);
    }
}

TEST(ShaderSettingsText, ReadsEscapesAndLastValues) {
    EXPECT_EQ(shaders::read_shader_files(std::nullopt), (shaders::ShaderSettings{std::nullopt, true}));
    EXPECT_EQ(shaders::read_shader_files("shaderPack=My\\u0020Pack.zip").pack, "My Pack.zip");
    EXPECT_EQ(shaders::read_shader_files("shaderPack=C\\:\\\\packs").pack, "C:\\packs");
    EXPECT_EQ(shaders::read_shader_files("shaderPack=a.zip\nshaderPack=b.zip\nenableShaders=False\n"),
              (shaders::ShaderSettings{"b.zip", true}));
    EXPECT_FALSE(shaders::read_shader_files("shaderPack=\nenableShaders=false").enabled);
    EXPECT_EQ(shaders::read_shader_files("shaderPack=\\ud800x").pack, "\xEF\xBF\xBDx");
    EXPECT_EQ(shaders::read_shader_files("shaderPack=\\u12").pack, "\\u12");

    EXPECT_EQ(shaders::set_enable_shaders(std::nullopt, false), "enableShaders=false\n");
    EXPECT_EQ(shaders::set_enable_shaders("enableShaders=true\r\n", true), std::nullopt);
    EXPECT_EQ(shaders::set_enable_shaders("a=1\r\nenableShaders=true", false), "a=1\r\nenableShaders=false");
    EXPECT_EQ(shaders::set_enable_shaders("a=1\r\nb=2", false), "a=1\r\nb=2\r\nenableShaders=false\r\n");
}

TEST(ShaderChoice, WritesEscapedNameOnce) {
    EXPECT_EQ(packs::choose_shader_pack_if_unset(std::nullopt, "Café.zip"), "enableShaders=true\nshaderPack=Caf\\u00e9.zip\n");
    EXPECT_EQ(packs::choose_shader_pack_if_unset("shaderPack=\r\nx=1\r\n", "a.zip"), "x=1\r\nenableShaders=true\r\nshaderPack=a.zip\r\n");
    EXPECT_EQ(packs::choose_shader_pack_if_unset("shaderPack=other.zip\n", "a.zip"), std::nullopt);
    EXPECT_EQ(packs::choose_shader_pack("shaderPack=a.zip\nenableShaders=true\n", "a.zip", true), std::nullopt);
    EXPECT_EQ(packs::choose_shader_pack("shaderPack=a.zip\n", "a.zip", false), "enableShaders=false\nshaderPack=a.zip\n");
    EXPECT_EQ(packs::write_shader_choice("x=1", "\\😀", true), "x=1\nenableShaders=true\nshaderPack=\\\\\\ud83d\\ude00\n");
}

TEST(ShaderState, NeedsABareNamedPackItsFileAndTheMod) {
    auto runtime = *zr_rt::Runtime::create({.workers = 1});
    zr_testkit::TempDir dir;
    auto game = dir.path();
    auto state = [&](bool mod) {
        return *zr_rt::block_on(*runtime, shaders::load_shader_state(game, [mod](const fs::path&) { return mod; }));
    };
    EXPECT_EQ(state(true), std::nullopt);
    zr_testkit::write_file(game / "config" / "iris.properties", "shaderPack=sub/pack.zip\n");
    zr_testkit::write_file(game / "shaderpacks" / "sub" / "pack.zip", "x");
    EXPECT_EQ(state(true), std::nullopt);
    zr_testkit::write_file(game / "config" / "iris.properties", "shaderPack=pack.zip\nenableShaders=false\n");
    EXPECT_EQ(state(true), std::nullopt);
    zr_testkit::write_file(game / "shaderpacks" / "pack.zip", "x");
    EXPECT_EQ(state(false), std::nullopt);
    EXPECT_EQ(state(true), (shaders::ShaderState{"pack.zip", false}));
}

TEST(ModSettingsTable, RefusesUnsafePathsAndRendersSorted) {
    for (std::string_view bad : {"config/../options.txt", "/etc/x", "config\\x.json", "C:config/x", "config/", "config/a//b.json", "config/a/"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(mod_configs::config_path(bad));
    }
    EXPECT_EQ(*mod_configs::config_path("config/xaero/lib/common.cfg"), fs::path("config/xaero/lib/common.cfg"));

    const auto& table = mod_configs::read_mod_settings_table();
    ASSERT_EQ(table.size(), 6u);
    EXPECT_EQ(table[3].content, "{\n  \"enable_telemetry\": false\n}\n");
    EXPECT_LT(table[0].content.find("\"Generic\""), table[0].content.find("\"Hotkeys\""));
    EXPECT_LT(table[0].content.find("\"addSelectionBox\""), table[0].content.find("\"easyPlaceToggle\""));
    EXPECT_LT(table[0].content.find("\"rerenderSchematic\""), table[0].content.find("\"toolEnabledToggle\""));

    auto log = zr_testkit::LogCapture::install("error");
    auto parsed = mod_configs::parse_mod_settings_table(
        R"({"schema":1,"files":[{"path":"config/../x","text":"a"},{"path":"config/a","json":{},"text":"a"},)"
        R"({"path":"config/b","json":[1]},{"path":"config/c","text":"  "},{"path":"config/d","text":"ok"}]})");
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].path, "config/d");
    EXPECT_EQ(log->lines().size(), 4u);
    EXPECT_TRUE(mod_configs::parse_mod_settings_table(R"({"schema":2,"files":[]})").empty());
}

TEST(ModSettingsTable, FirstSettingsNeverReplaceAFile) {
    zr_testkit::TempDir dir;
    zr_testkit::write_file(dir.path() / "config/xaero/lib/common.cfg", "player's own");
    EXPECT_EQ(mod_configs::write_first_settings(dir.path(), {"better-pvp", "696WgnvT"}), 2u);
    EXPECT_EQ(zr_testkit::read_file(dir.path() / "config/xaero/lib/common.cfg"), "player's own");
    EXPECT_EQ(zr_testkit::read_file(dir.path() / "config/xaero/betterpvp/profiles/default.cfg"), "armor_status_off_hand = false\n");
    EXPECT_FALSE(fs::exists(dir.path() / "config/litematica.json"));
}

TEST(OffhandFix, OnlyATrueLine) {
    EXPECT_EQ(mod_configs::turn_off_offhand_armor_status("a=1\narmor_status_off_hand=true\r\n"), "a=1\narmor_status_off_hand = false\r\n");
    EXPECT_EQ(mod_configs::turn_off_offhand_armor_status("armor_status_off_hand = false\n"), std::nullopt);
    EXPECT_EQ(mod_configs::turn_off_offhand_armor_status("x=1"), std::nullopt);
    EXPECT_EQ(mod_configs::turn_off_offhand_armor_status("armor_status_off_hand=true\xff"), std::nullopt);
}

TEST(FirstLaunchChoice, AppliesPickToAnExistingFileOnly) {
    auto runtime = *zr_rt::Runtime::create({.workers = 1});
    zr_testkit::TempDir dir;
    auto file = dir.path() / "options.txt";
    EXPECT_FALSE(zr_rt::block_on(*runtime, defaults::apply_first_launch_choices(file, "1.20.1", options::GraphicsPreset::Quality)));
    EXPECT_FALSE(fs::exists(file));
    zr_testkit::write_file(file, "lang:tr_tr\r\n");
    ASSERT_TRUE(zr_rt::block_on(*runtime, defaults::apply_first_launch_choices(file, "1.20.1", options::GraphicsPreset::Quality)));
    EXPECT_EQ(options::matching_preset(zr_testkit::read_file(file), "1.20.1"), options::GraphicsPreset::Quality);
}

TEST(CopyInFile, NeverOverwritesAndLeavesNoPart) {
    namespace fsops = zr_mc::gamefiles::fsops;
    zr_testkit::TempDir dir;
    auto source = dir.path() / "drop" / "sodium.jar";
    zr_testkit::write_file(source, "jar");
    auto mods = dir.path() / "mods";
    zr_testkit::write_file(mods / "lithium.jar.disabled", "old");
    zr_testkit::write_file(mods / "iris.jar", "old");
    fs::create_symlink(dir.path() / "gone", mods / "dangling.jar");

    auto copied = fsops::copy_in_file(source, mods, "sodium.jar");
    ASSERT_TRUE(copied);
    EXPECT_EQ(zr_testkit::read_file(*copied), "jar");
    struct Case {
        std::string name, existing;
    };
    const Case cases[] = {{"lithium.jar", "lithium.jar.disabled"}, {"iris.jar.disabled", "iris.jar"}, {"dangling.jar", "dangling.jar"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto refused = fsops::copy_in_file(source, mods, c.name);
        ASSERT_FALSE(refused);
        EXPECT_EQ(to_string(refused.error()), (mods / c.existing).string() + " already exists");
    }
    auto folder = fsops::copy_in_file(dir.path() / "drop", mods, "x.jar");
    ASSERT_FALSE(folder);
    EXPECT_EQ(to_string(folder.error()), "invalid data: " + (dir.path() / "drop").string() + " is not a file");
    for (const auto& entry : fs::directory_iterator(mods)) EXPECT_FALSE(entry.path().filename().string().ends_with(".part"));

    // A file that appears between the name check and the rename is kept, not replaced.
    zr_testkit::write_file(mods / ".late.part", "ours");
    zr_testkit::write_file(mods / "late.jar", "theirs");
    auto raced = fsops::move_into_place(mods, "other.jar", mods / ".late.part", mods / "late.jar");
    ASSERT_FALSE(raced);
    EXPECT_EQ(to_string(raced.error()), (mods / "late.jar").string() + " already exists");
    EXPECT_EQ(zr_testkit::read_file(mods / "late.jar"), "theirs");
}

}  // namespace

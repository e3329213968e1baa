#include "zr_mc/instance/keys.hpp"

#include <gtest/gtest.h>

#include "zr_rt/runtime.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zr_mc::instance;
using namespace zr_mc::instance::keys;

std::vector<std::string> clash_names(std::string_view text) {
    std::vector<std::string> names;
    for (const auto& clash : find_key_clashes(text)) names.push_back(clash.binding->name);
    return names;
}

TEST(KeyTable, BuiltInTableLoadsInOrder) {
    const auto& table = read_key_bindings_table();
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table[0].name, "key.wi_zoom.zoom");
    EXPECT_TRUE(table[2].bind_if_unbound);
    EXPECT_FALSE(table[2].clashes_with);
    EXPECT_EQ(table[4].clashes_with, "gui.xaero_quick_eat");
    EXPECT_EQ(parse_key_bindings_table(R"({"schema":2,"bindings":[]})").error(), "unknown schema");
    EXPECT_FALSE(parse_key_bindings_table(R"({"schema":1,"bindings":[{"name":"a"}]})"));
}

TEST(KeyClashes, OnlyWhenBothShareTheDefaultAndTheNewKeyIsFree) {
    const std::string zoom = "key_key.wi_zoom.zoom:key.keyboard.v\r\nkey_key.voice_chat:key.keyboard.v\r\n";
    struct Case {
        std::string name, text;
        std::vector<std::string> clashes;
    };
    const Case cases[] = {
        {"zoom on V with voice chat", zoom, {"key.wi_zoom.zoom"}},
        {"C taken in play", zoom + "key_key.drop:key.keyboard.c\r\n", {}},
        {"C taken by a spectator-only key", zoom + "key_key.saveToolbarActivator:key.keyboard.c\r\n", {"key.wi_zoom.zoom"}},
        {"C taken by a debug key", zoom + "key_key.debug.foo:key.keyboard.c\r\n", {"key.wi_zoom.zoom"}},
        {"C taken by the debug overlay", zoom + "key_key.debug.overlay:key.keyboard.c\r\n", {}},
        {"zoom rebound", "key_key.wi_zoom.zoom:key.keyboard.z\nkey_key.voice_chat:key.keyboard.v\n", {}},
        {"hide icons on H with night vision",
         "key_key.hide_icons:key.keyboard.h\nkey_key.gammautils.nightVisionToggle:key.keyboard.h\n", {"key.hide_icons"}},
        {"no hide icons line", "key_key.gammautils.nightVisionToggle:key.keyboard.h\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clash_names(c.text), c.clashes);
    }
    // The fix rewrites only the zoom line and keeps its ending.
    KeyFix fix{find_key_clashes(zoom), find_unbound_keys(zoom)};
    EXPECT_EQ(apply_key_fix(zoom, fix), "key_key.wi_zoom.zoom:key.keyboard.c\r\nkey_key.voice_chat:key.keyboard.v\r\n");
    // Hide icons moves to "unbound".
    std::string hide = "key_key.hide_icons:key.keyboard.h\nkey_key.gammautils.nightVisionToggle:key.keyboard.h\n";
    EXPECT_EQ(apply_key_fix(hide, {find_key_clashes(hide), {}}),
              "key_key.hide_icons:key.keyboard.unknown\nkey_key.gammautils.nightVisionToggle:key.keyboard.h\n");
}

class KeyFixFiles : public ::testing::Test {
protected:
    zr_testkit::TempDir dir_;
    fs::path game_ = dir_.path() / "inst" / "minecraft";
};

TEST_F(KeyFixFiles, FixBacksUpBindsPushToTalkAndUndoes) {
    auto inspected = inspect_key_clashes_blocking(game_);  // no options.txt yet
    EXPECT_TRUE(inspected.clashes.empty() && inspected.unbound.empty());
    std::string unbound_only = "key_key.push_to_talk:key.keyboard.unknown\n";
    zr_testkit::write_file(game_ / "options.txt", unbound_only);
    EXPECT_EQ(find_unbound_keys(unbound_only).size(), 1u);
    // A push to talk without a key is no clash, and alone it is nothing to report.
    inspected = inspect_key_clashes_blocking(game_);
    EXPECT_TRUE(inspected.clashes.empty() && inspected.unbound.empty());
    EXPECT_EQ(fix_key_clashes_in_blocking(game_).value(), std::nullopt);  // no clash, no fix

    std::string original = "lang:tr_tr\nkey_key.wi_zoom.zoom:key.keyboard.v\nkey_key.voice_chat:key.keyboard.v\n" + unbound_only;
    zr_testkit::write_file(game_ / "options.txt", original);
    inspected = inspect_key_clashes_blocking(game_);
    ASSERT_EQ(inspected.clashes.size(), 1u);
    EXPECT_EQ(inspected.clashes[0].clashes_with, "key.voice_chat");
    EXPECT_EQ(inspected.unbound.size(), 1u);
    auto done = fix_key_clashes_in_blocking(game_);
    ASSERT_TRUE(done && *done);
    EXPECT_EQ((*done)->fix.clashes.size(), 1u);
    EXPECT_EQ((*done)->fix.unbound.size(), 1u);
    auto fixed = zr_testkit::read_file(game_ / "options.txt");
    EXPECT_NE(fixed.find("key_key.push_to_talk:key.keyboard.caps.lock\n"), std::string::npos);
    EXPECT_TRUE(undo_key_fix_in_blocking(game_, (*done)->backup).value());
    EXPECT_EQ(zr_testkit::read_file(game_ / "options.txt"), original);
    EXPECT_FALSE(undo_key_fix_in_blocking(game_, (*done)->backup).value());  // backup used up

    // The player rebinds the zoom after the fix: the undo keeps that and reverts the rest.
    zr_testkit::write_file(game_ / "options.txt", original);
    auto again = *fix_key_clashes_in_blocking(game_);
    auto changed = zr_testkit::read_file(game_ / "options.txt");
    changed.replace(changed.find("key.keyboard.c"), 14, "key.keyboard.z");
    zr_testkit::write_file(game_ / "options.txt", changed);
    ASSERT_TRUE(undo_key_fix_in_blocking(game_, again->backup));
    auto undone = zr_testkit::read_file(game_ / "options.txt");
    EXPECT_NE(undone.find("key_key.wi_zoom.zoom:key.keyboard.z\n"), std::string::npos);
    EXPECT_NE(undone.find("key_key.push_to_talk:key.keyboard.unknown\n"), std::string::npos);

    EXPECT_EQ(to_string(undo_key_fix_in_blocking(game_, "../options.txt").error()),
              "invalid data: not an options.txt backup: ../options.txt");
}

TEST(BackupNames, ParseOnlyTheLauncherForm) {
    struct Case {
        std::string_view name;
        std::optional<BackupName> parsed;
    };
    const Case cases[] = {
        {"options-20261217-150102.txt", BackupName{"20261217-150102", 1}},
        {"options-20261217-150102-2.txt", BackupName{"20261217-150102", 2}},
        {"options-20261217-150102-999.txt", BackupName{"20261217-150102", 999}},
        {"options-20261217-150102-1000.txt", std::nullopt},
        {"options-20261217-150102-2-3.txt", std::nullopt},
        {"options-1.txt", std::nullopt},
        {"../options.txt", std::nullopt},
        {"options-2026121-150102.txt", std::nullopt},
        {"notes.txt", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_backup_name(c.name), c.parsed);
    }
}

TEST_F(KeyFixFiles, BackupsNumberWithinASecondAndKeepFive) {
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) names.push_back(*backup_options_txt_blocking(game_, "v" + std::to_string(i), "20261217-150102"));
    EXPECT_EQ(names, (std::vector<std::string>{"options-20261217-150102.txt", "options-20261217-150102-2.txt",
                                               "options-20261217-150102-3.txt"}));
    auto folder = *backups_dir(game_);
    zr_testkit::write_file(folder / "notes.txt", "keep");
    zr_testkit::write_file(folder / "options-1.txt", "keep");
    for (int i = 0; i < 3; ++i) backup_options_txt_blocking(game_, "w", "20261217-1501" + std::to_string(10 + i));
    auto kept = list_options_backups_blocking(folder);
    EXPECT_EQ(kept.size(), 5u);
    EXPECT_FALSE(fs::exists(folder / "options-20261217-150102.txt"));
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    EXPECT_TRUE(fs::exists(folder / "options-1.txt"));

    auto runtime = *zr_rt::Runtime::create({.workers = 1});
    EXPECT_EQ(*zr_rt::block_on(*runtime, read_options_backup(game_, "options-20261217-150102-3.txt")), std::optional<std::string>("v2"));
    EXPECT_EQ(*zr_rt::block_on(*runtime, read_options_backup(game_, "options-20261217-150102.txt")), std::nullopt);
    EXPECT_FALSE(zr_rt::block_on(*runtime, read_options_backup(game_, "../../secret.txt")));
    EXPECT_FALSE(backups_dir("/"));
}

}  // namespace

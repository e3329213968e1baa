// The mod health fixes called the way the page calls them: "Düzelt" for the official pack's key
// clash and its "Geri al", and "Geri al" for the extra copies a launch turned off.
#include <gtest/gtest.h>

#include <cstdlib>

#include "commands/jobs.hpp"
#include "commands/modhealth/state.hpp"
#include "state/app_state.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/page_road.hpp"
#include "road_state.hpp"

namespace {

namespace fs = std::filesystem;
namespace modhealth = zorvanta_launcher_lib::commands::modhealth;
using zr_testkit::page_call;

// A real options.txt (voice chat on V, quick actions on G, push to talk without a key) with the
// zoom and the gamma toggle still on their own defaults.
std::string clashing_options() {
    const char* fixtures = std::getenv("ZR_FIXTURES_DIR");
    return zr_testkit::read_file(fs::path(fixtures ? fixtures : "../shared/fixtures") / "options-txt" /
                                 "1.21.11-create-jei.txt") +
           "key_key.wi_zoom.zoom:key.keyboard.v\nkey_key.gammautils.gammaToggle:key.keyboard.g\n";
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

class ModHealthCommands : public zr_road_test::MainInstanceTest {
protected:
    std::vector<std::string> backups() {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(instances_ / "main" / ".launcher" / "options-backups", ignored))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(ModHealthCommands, KeysMoveOnlyForPackInstancesAndComeBackFromTheirBackup) {
    write_instance();
    const auto original = clashing_options();
    zr_testkit::write_file(game_ / "options.txt", original);

    // The player's own instance: nothing is touched.
    auto own = page_call("mods_fix_keys", R"({"instanceId":"main"})");
    ASSERT_TRUE(own.ok) << own.value;
    EXPECT_EQ(own.value, R"({"backup":null,"changes":[]})");
    EXPECT_EQ(zr_testkit::read_file(game_ / "options.txt"), original);
    EXPECT_TRUE(backups().empty());

    write_instance(R"(,"managedPack":{"packId":"zorvanta","version":"7"})");
    set_running(true);
    auto open = page_call("mods_fix_keys", R"({"instanceId":"main"})");
    set_running(false);
    EXPECT_FALSE(open.ok);
    EXPECT_NE(open.value.find(R"({"code":"OYUN-ACIK-TUS",)"), std::string::npos) << open.value;
    EXPECT_NE(open.value.find(R"("details":"the game of this instance is running")"), std::string::npos) << open.value;
    EXPECT_EQ(zr_testkit::read_file(game_ / "options.txt"), original);

    auto fixed = page_call("mods_fix_keys", R"({"instanceId":"main"})");
    ASSERT_TRUE(fixed.ok) << fixed.value;
    ASSERT_EQ(backups().size(), 1u) << fixed.value;
    const auto backup = backups()[0];
    EXPECT_EQ(fixed.value.substr(0, fixed.value.find(R"(,"changes")")), R"({"backup":")" + backup + R"(")");
    EXPECT_NE(fixed.value.find(R"({"name":"key.wi_zoom.zoom","modName":"WI Zoom",)"), std::string::npos) << fixed.value;
    EXPECT_NE(fixed.value.find(R"("partner":"key.voice_chat","key":"key.keyboard.v","to":"key.keyboard.c"})"),
              std::string::npos) << fixed.value;
    EXPECT_NE(fixed.value.find(R"("partner":null,"key":"key.keyboard.unknown","to":"key.keyboard.caps.lock"}])"),
              std::string::npos) << fixed.value;
    // Only the clashing lines and push to talk change; the voice chat and quick actions keep theirs.
    auto expected = replaced(original, "key_key.wi_zoom.zoom:key.keyboard.v", "key_key.wi_zoom.zoom:key.keyboard.c");
    expected = replaced(expected, "key_key.gammautils.gammaToggle:key.keyboard.g", "key_key.gammautils.gammaToggle:key.keyboard.x");
    expected = replaced(expected, "key_key.push_to_talk:key.keyboard.unknown", "key_key.push_to_talk:key.keyboard.caps.lock");
    EXPECT_EQ(zr_testkit::read_file(game_ / "options.txt"), expected);

    // Nothing clashes any more: no new backup.
    auto again = page_call("mods_fix_keys", R"({"instanceId":"main"})");
    ASSERT_TRUE(again.ok) << again.value;
    EXPECT_EQ(again.value, R"({"backup":null,"changes":[]})");
    EXPECT_EQ(backups().size(), 1u);

    const std::string undo_args = R"({"instanceId":"main","backup":")" + backup + R"("})";
    set_running(true);
    auto undo_open = page_call("mods_undo_keys", undo_args);
    set_running(false);
    EXPECT_FALSE(undo_open.ok);
    EXPECT_NE(undo_open.value.find(R"("code":"OYUN-ACIK-TUS")"), std::string::npos) << undo_open.value;

    auto undone = page_call("mods_undo_keys", undo_args);
    ASSERT_TRUE(undone.ok) << undone.value;
    EXPECT_EQ(undone.value, "true");
    EXPECT_EQ(zr_testkit::read_file(game_ / "options.txt"), original);
    auto twice = page_call("mods_undo_keys", undo_args);
    ASSERT_TRUE(twice.ok) << twice.value;
    EXPECT_EQ(twice.value, "false");

    // A name that is no backup never becomes a path.
    auto outside = page_call("mods_undo_keys", R"({"instanceId":"main","backup":"../minecraft/options.txt"})");
    EXPECT_FALSE(outside.ok);
    EXPECT_NE(outside.value.find("not an options.txt backup: ../minecraft/options.txt"), std::string::npos) << outside.value;
    EXPECT_EQ(zr_testkit::read_file(game_ / "options.txt"), original);
}

TEST_F(ModHealthCommands, TurnedOffCopiesComeBackNowWhenIdleElseAtTheNextStart) {
    write_instance();
    zr_testkit::write_file(game_ / "mods" / "a-copy.jar.disabled", "a");
    zr_testkit::write_file(game_ / "mods" / "b-copy.jar.disabled", "b");
    zr_testkit::write_file(instances_ / "main" / "x.jar.disabled", "outside");
    auto& health = modhealth::mod_health();

    auto idle = page_call("mods_undo_duplicates",
                          R"({"instanceId":"main","files":["a-copy.jar","../x.jar","gone.jar","notes.txt"]})");
    ASSERT_TRUE(idle.ok) << idle.value;
    EXPECT_EQ(idle.value, "true");
    EXPECT_TRUE(fs::exists(game_ / "mods" / "a-copy.jar"));
    EXPECT_TRUE(fs::exists(instances_ / "main" / "x.jar.disabled")) << "a name with a slash is never touched";
    EXPECT_TRUE(health.take_put_backs("main").empty());
    EXPECT_EQ(health.undone_copies("main"), (std::set<std::string>{"a-copy.jar", "gone.jar"}));

    // The game runs: the copy waits for the next start, and twice is listed twice.
    set_running(true);
    auto running = page_call("mods_undo_duplicates", R"({"instanceId":"main","files":["b-copy.jar"]})");
    auto running_again = page_call("mods_undo_duplicates", R"({"instanceId":"main","files":["b-copy.jar"]})");
    set_running(false);
    ASSERT_TRUE(running.ok) << running.value;
    EXPECT_EQ(running.value, "false");
    EXPECT_EQ(running_again.value, "false");
    EXPECT_TRUE(fs::exists(game_ / "mods" / "b-copy.jar.disabled"));

    // A launch or another job holds the instance: the command does not wait for it.
    auto lock = state_->content_jobs->instance_lock("main");
    ASSERT_TRUE(lock->try_lock_for_test());
    auto held = page_call("mods_undo_duplicates", R"({"instanceId":"main","files":["c.jar"]})");
    lock->unlock_for_test();
    EXPECT_EQ(held.value, "false");
    EXPECT_EQ(health.take_put_backs("main"), (std::vector<std::string>{"b-copy.jar", "b-copy.jar", "c.jar"}));
    EXPECT_TRUE(fs::exists(game_ / "mods" / "b-copy.jar.disabled"));
}

}  // namespace

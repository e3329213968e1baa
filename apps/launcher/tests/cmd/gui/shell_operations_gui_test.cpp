// The shell's menu and tray operations as the main page calls them: through the launcher's own
// capability table and the real shell.
#include <gtest/gtest.h>

#include "zr_shell/plugins/tray.hpp"
#include "zr_testkit/page_road.hpp"

namespace {

using zr_testkit::page_call;

TEST(ShellOperationsRoad, TheMainPageBuildsMenusAndTrayIcons) {
    auto menu = page_call("plugin:menu|new", R"({"kind":"Menu"})");
    ASSERT_TRUE(menu.ok) << menu.value;
    const auto menu_rid = menu.value.substr(1, menu.value.find(',') - 1);
    auto item = page_call("plugin:menu|new", R"({"kind":"MenuItem","options":{"id":"open","text":"Aç"},"handler":$channel})");
    ASSERT_TRUE(item.ok) << item.value;
    EXPECT_TRUE(item.value.ends_with(R"(,"open"])")) << item.value;
    const auto item_rid = item.value.substr(1, item.value.find(',') - 1);
    auto appended = page_call("plugin:menu|append",
                              R"({"rid":)" + menu_rid + R"(,"kind":"Menu","items":[[)" + item_rid + R"(,"MenuItem"]]})");
    EXPECT_TRUE(appended.ok) << appended.value;
    auto items = page_call("plugin:menu|items", R"({"rid":)" + menu_rid + R"(,"kind":"Menu"})");
    EXPECT_EQ(items.value, "[[" + item_rid + R"(,"MenuItem"]])");

    auto tray = page_call("plugin:tray|new", R"({"options":{"id":"road","menu":[)" + menu_rid + R"(,"Menu"],"tooltip":"Zorvanta"}})");
    ASSERT_TRUE(tray.ok) << tray.value;
    ASSERT_TRUE(zr_shell::plugins::Tray::find("road"));
    EXPECT_EQ(zr_shell::plugins::Tray::find("road")->menu_labels(), std::vector<std::string>{"Aç"});
    const auto tray_rid = tray.value.substr(1, tray.value.find(',') - 1);
    EXPECT_EQ(page_call("plugin:tray|get_by_id", R"({"id":"road"})").value, tray_rid);
    EXPECT_TRUE(page_call("plugin:resources|close", R"({"rid":)" + tray_rid + "}").ok);
    EXPECT_FALSE(zr_shell::plugins::Tray::find("road"));
}

TEST(ShellOperationsRoad, TheTableStillRefusesWhatTheMainPageIsNotGranted) {
    for (const char* operation : {"plugin:window|set_title", "plugin:window|maximize", "plugin:app|exit"}) {
        SCOPED_TRACE(operation);
        auto answer = page_call(operation, R"({"label":"main"})");
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.value, "\"Command " + std::string(operation) + " not allowed by ACL\"");
    }
    auto visible = page_call("plugin:window|is_visible", R"({"label":"main"})");
    EXPECT_TRUE(visible.ok) << visible.value;
    EXPECT_EQ(visible.value, "false");
}

}  // namespace

#include "startup/plugins.hpp"
#include "startup/setup_support.hpp"

#include <regex>

#include "support.hpp"

namespace {

using namespace zorvanta_launcher_lib;
using namespace zorvanta_launcher_lib::testing;

TEST(InstallId, ReadTrimmedOrDrawnOnce) {
    TempDir dir;
    write_file(dir.path() / "install-id", "0f8a1c9e-2b7d-4c3f-a1b2-c3d4e5f60718\n");
    EXPECT_EQ(install_id(dir.path()), "0f8a1c9e-2b7d-4c3f-a1b2-c3d4e5f60718");
    EXPECT_EQ(read_file(dir.path() / "install-id"), "0f8a1c9e-2b7d-4c3f-a1b2-c3d4e5f60718\n");
    write_file(dir.path() / "install-id", "  ");
    auto drawn = install_id(dir.path());
    EXPECT_TRUE(std::regex_match(drawn, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"))) << drawn;
    EXPECT_EQ(install_id(dir.path()), drawn);
}

TEST(PrepareFile, EnabledIsRequired) {
    TempDir dir;
    auto path = dir.path() / "prepare.json";
    struct Case { const char* text; prepare::PrepareSettings expected; };
    const Case cases[] = {
        {R"({"enabled":false,"instanceId":"main"})", {false, "main"}},
        {R"({"enabled":true,"instanceId":null,"x":1})", {true, std::nullopt}},
        {R"({"instanceId":"main"})", {true, std::nullopt}},
        {R"({"enabled":"no"})", {true, std::nullopt}},
        {"", {true, std::nullopt}},
        {R"({"enabled":false,"enabled":false})", {true, std::nullopt}},
        {R"({"enabled":false,"instanceId":"a","instanceId":"b"})", {true, std::nullopt}},
        {R"({"enabled":false,"instanceId":7})", {true, std::nullopt}},
        {R"({"enabled":false} x)", {true, std::nullopt}},
        {R"([true])", {true, std::nullopt}},
    };
    for (const auto& c : cases) {
        write_file(path, c.text);
        EXPECT_EQ(prepare::read_prepare(path), c.expected) << c.text;
    }
    EXPECT_EQ(prepare::read_prepare(dir.path() / "missing"), prepare::PrepareSettings{});
}

TEST(RestartPlan, FreshnessAndVersion) {
    const std::int64_t now = 100'000'000;
    zr_data::restart::RestartNote note{now - 9 * 60'000, "2.3.0", "notes", {"bot"}, true, "/diz"};
    auto fresh = commands::updates::plan_restart(note, now, "2.3.0");
    EXPECT_TRUE(fresh.show_window);
    EXPECT_EQ(fresh.info->notes, "notes");
    EXPECT_EQ(fresh.info->route, "/diz");
    EXPECT_EQ(fresh.diz_accounts, std::vector<std::string>{"bot"});

    note.saved_at = now - 11 * 60'000;
    auto stale = commands::updates::plan_restart(note, now, "2.3.0");
    EXPECT_FALSE(stale.show_window);
    EXPECT_EQ(stale.info->route, std::nullopt);
    EXPECT_EQ(stale.info->notes, "notes");
    EXPECT_TRUE(stale.diz_accounts.empty());

    note.saved_at = now + 2 * 60'000;
    EXPECT_FALSE(commands::updates::plan_restart(note, now, "2.3.0").show_window);

    note.saved_at = now;
    auto other = commands::updates::plan_restart(note, now, "2.2.9");
    EXPECT_EQ(other.info->notes, std::nullopt);
    EXPECT_EQ(other.diz_accounts, std::vector<std::string>{"bot"});
}

TEST(PagePlugins, Scripts) {
    auto reset = plugins::reset_script(1741356330000);
    EXPECT_NE(reset.find("\"zr.reset\""), std::string::npos);
    EXPECT_NE(reset.find("\"1741356330000\""), std::string::npos);
    EXPECT_NE(reset.find("\"zr.freshStart\""), std::string::npos);
    EXPECT_TRUE(reset.starts_with("(function () { try {"));

    EXPECT_EQ(plugins::language_script({"tr_TR.UTF-8", "Europe/Istanbul"}),
              R"(window.__ZR_SYSTEM__ = {"language":"tr_TR.UTF-8","timeZone":"Europe/Istanbul","region":null};)");
    EXPECT_EQ(plugins::language_script({std::nullopt, std::nullopt}), R"(window.__ZR_SYSTEM__ = {"language":null,"timeZone":null,"region":null};)");
    // An English system in Turkey outside Istanbul's zone: the region lets the page see Turkey.
    EXPECT_EQ(plugins::language_script({"en_TR.UTF-8", "UTC", "TR"}),
              R"(window.__ZR_SYSTEM__ = {"language":"en_TR.UTF-8","timeZone":"UTC","region":"TR"};)");
}

TEST(PagePlugins, WindowStateFileAndHandOver) {
    {
        ScopedEnv data("ZORVANTA_LAUNCHER_DATA_DIR", "/tmp/zr-data");
        EXPECT_EQ(plugins::window_state_file(), fs::path("/tmp/zr-data/.window-state-v2.json"));
    }
    {
        ScopedEnv data("ZORVANTA_LAUNCHER_DATA_DIR", "");
        EXPECT_EQ(plugins::window_state_file(), fs::path(".window-state-v2.json"));
    }
    const std::vector<std::string> schemes{"zorvanta"};
    EXPECT_EQ(plugins::handed_over_link({"launcher", "zorvanta://play/abc"}, schemes), "zorvanta://play/abc");
    EXPECT_EQ(plugins::handed_over_link({"launcher"}, schemes), std::nullopt);
    EXPECT_EQ(plugins::handed_over_link({"launcher", "zorvanta://play", "x"}, schemes), std::nullopt);
    EXPECT_EQ(plugins::handed_over_link({"launcher", "https://example.com"}, schemes), std::nullopt);
    EXPECT_EQ(plugins::autostart_name(zr_data::LauncherIdentity::installed()), std::nullopt);
    EXPECT_EQ(plugins::autostart_name(*zr_data::LauncherIdentity::resolve(true, "dev")), "Zorvanta Launcher (debug dev)");
}

}  // namespace

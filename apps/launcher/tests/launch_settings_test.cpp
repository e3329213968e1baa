// The page's launch settings as the launch command reads them, and the download count they
// give a preparation.
#include "commands/launch/settings.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.java.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.launch.hpp"
#include "zr_api/types/zr_mc.launch.command.hpp"
#include "zr_json/strict.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using zorvanta_launcher_lib::commands::launch::download_concurrency;
using zorvanta_launcher_lib::commands::launch::LaunchSettings;
using zorvanta_launcher_lib::commands::launch::read_launch_settings;

zr_json::Read<LaunchSettings> read(std::string_view text) {
    auto parsed = zr_json::parse_strict(text);
    if (!parsed)
        return std::unexpected(parsed.error().message);
    return read_launch_settings(*parsed);
}

TEST(LaunchSettings, DefaultsAndRefusals) {
    auto minimal = read(R"({"concurrentDownloads": 8, "verifyFiles": false, "theme": "dark", "overlay": null})");
    ASSERT_TRUE(minimal.has_value()) << minimal.error();
    EXPECT_EQ(*minimal, (LaunchSettings{8, false}));
    EXPECT_FALSE(minimal->overlay.has_value()) << "null and missing are the same";

    auto full = read(R"({"concurrentDownloads": 1, "verifyFiles": true, "ignoreModIssues": true,
        "quickPlay": {"kind": "singleplayer", "world": "Dünya"}, "java": "tryAnyway", "copyScreenshots": true,
        "overlay": false, "emoji": true, "tweaks": {"dialogFocus": false}, "account": "a1", "route": "survival"})");
    ASSERT_TRUE(full.has_value()) << full.error();
    EXPECT_EQ(full->overlay, false);
    EXPECT_EQ(full->java, zorvanta_launcher_lib::commands::java::JavaChoice::TryAnyway);
    EXPECT_EQ(full->tweaks->dialog_focus, false);
    EXPECT_EQ(full->route, "survival");

    struct Case {
        const char* text;
        const char* message_part;
    };
    const Case refused[] = {
        {R"({})", "missing field `concurrentDownloads`"},
        {R"({"verifyFiles": true})", "missing field `concurrentDownloads`"},
        {R"({"concurrentDownloads": 8})", "missing field `verifyFiles`"},
        {R"({"concurrentDownloads": 4294967296, "verifyFiles": true})", "invalid value"},
        {R"({"concurrentDownloads": -1, "verifyFiles": true})", "invalid value"},
        {R"({"concurrentDownloads": 8.0, "verifyFiles": true})", "invalid type"},
        {R"({"concurrentDownloads": 8, "verifyFiles": true, "java": "install-it"})", "unknown variant"},
        {R"({"concurrentDownloads": 8, "verifyFiles": true, "verifyFiles": true})", "duplicate field `verifyFiles`"},
        {R"({"concurrentDownloads": 8, "verifyFiles": "yes"})", "invalid type"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        auto settings = read(c.text);
        ASSERT_FALSE(settings.has_value());
        EXPECT_NE(settings.error().find(c.message_part), std::string::npos) << settings.error();
    }
}

TEST(LaunchSettings, DownloadCountIsHeldToFourToFortyEight) {
    struct Case {
        std::uint32_t requested, expected;
    };
    for (auto c : {Case{0, 4}, Case{1, 4}, Case{3, 4}, Case{4, 4}, Case{16, 16}, Case{48, 48}, Case{49, 48},
                   Case{1000, 48}}) {
        SCOPED_TRACE(c.requested);
        LaunchSettings settings{c.requested, false};
        EXPECT_EQ(download_concurrency(&settings, false), c.expected);
        EXPECT_EQ(download_concurrency(&settings, true), 2u);
    }
    EXPECT_EQ(download_concurrency(nullptr, false), 2u);
}

// The quick-play target travels tagged by "kind".
TEST(LaunchSettings, QuickPlayJson) {
    using zr_mc::launch::command::QuickPlay;
    auto quick = [](std::string_view text) {
        auto parsed = zr_json::parse_strict(text);
        return zr_mc::launch::command::read_quick_play(*parsed);
    };
    auto server = quick(R"({"kind": "multiplayer", "host": "mc.example.org", "extra": 1})");
    ASSERT_TRUE(server.has_value()) << server.error();
    EXPECT_EQ(*server, (QuickPlay{QuickPlay::Multiplayer{"mc.example.org", std::nullopt}}));
    EXPECT_EQ(zr_mc::launch::command::to_json_text(*server), R"({"kind":"multiplayer","host":"mc.example.org","port":null})");
    auto realm = quick(R"({"kind": "realms", "realm_id": "42"})");
    ASSERT_TRUE(realm.has_value()) << realm.error();
    EXPECT_EQ(*realm, (QuickPlay{QuickPlay::Realms{"42"}}));
    struct Case {
        const char* text;
        const char* message_part;
    };
    const Case refused[] = {
        {R"({"kind": "Multiplayer", "host": "a"})", "unknown variant `Multiplayer`"},
        {R"({"kind": "realms"})", "missing field `realm_id`"},
        {R"({"kind": "multiplayer", "host": "a", "port": 70000})", "invalid value"},
        {R"({"host": "a"})", "missing field `kind`"},
        {R"("multiplayer")", "internally tagged enum QuickPlay"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        auto read = quick(c.text);
        ASSERT_FALSE(read.has_value());
        EXPECT_NE(read.error().find(c.message_part), std::string::npos) << read.error();
    }
}

}  // namespace

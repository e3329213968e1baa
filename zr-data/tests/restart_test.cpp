#include "zr_data/restart.hpp"

#include "support.hpp"

namespace {

using namespace zr_data::testing;
namespace restart = zr_data::restart;

TEST(RestartNote, WritesIndentedAndReadsOnce) {
    TempDir dir;
    auto path = dir.path() / "update-restart.json";
    write_file(dir.path() / "update-restart.json.tmp", "left from an earlier failure");
    restart::RestartNote note{1000, "2.3.0", "Yenilikler", {"bot-1", "bot-2"}, true, "/play"};
    ASSERT_TRUE(restart::write_note(path, note));
    EXPECT_FALSE(fs::exists(dir.path() / "update-restart.json.tmp"));
    EXPECT_EQ(read_file(path), "{\n  \"savedAt\": 1000,\n  \"version\": \"2.3.0\",\n  \"notes\": \"Yenilikler\",\n  \"dizAccounts\": [\n"
                          "    \"bot-1\",\n    \"bot-2\"\n  ],\n  \"windowVisible\": true,\n  \"route\": \"/play\"\n}");
    EXPECT_EQ(restart::read_note(path), note);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(restart::read_note(path), std::nullopt);
}

TEST(RestartNote, DefaultsAndDamage) {
    TempDir dir;
    auto path = dir.path() / "update-restart.json";
    auto capture = LogCapture::install();
    write_file(path, "{\"savedAt\": 5, \"version\": \"1\", \"unknown\": 1}");
    auto note = restart::read_note(path);
    ASSERT_TRUE(note);
    EXPECT_EQ(*note, (restart::RestartNote{5, "1", std::nullopt, {}, false, std::nullopt}));

    for (auto broken : {"{\"savedAt\": 5", "{\"version\": \"1\"}", "{\"savedAt\": 5, \"version\": 1}", "{\"savedAt\":5,\"version\":\"1\"} {}"}) {
        SCOPED_TRACE(broken);
        capture->clear();
        write_file(path, broken);
        EXPECT_EQ(restart::read_note(path), std::nullopt);
        EXPECT_FALSE(fs::exists(path));
        EXPECT_TRUE(capture->contains("WARN zr_data::restart: ignoring an unreadable update restart note"));
    }
    write_file(path, "[7, \"2\", null, [\"a\"], true, \"/x\"]");
    EXPECT_EQ(restart::read_note(path), (restart::RestartNote{7, "2", std::nullopt, {"a"}, true, "/x"}));

    fs::create_directories(path);
    capture->clear();
    EXPECT_EQ(restart::read_note(path), std::nullopt);
    EXPECT_TRUE(capture->contains("cannot read the update restart note"));
}

TEST(RestartNote, FreshAndUpdated) {
    const std::int64_t now = 10'000'000;
    struct Case { std::int64_t age_ms; bool fresh; };
    const Case cases[] = {{9 * 60'000, true}, {11 * 60'000, false}, {600'000, true}, {-60'000, true}, {-60'001, false}};
    for (const auto& c : cases) {
        restart::RestartNote note{now - c.age_ms, "2.0.0", {}, {}, false, {}};
        EXPECT_EQ(restart::judge(note, now, "2.0.0").fresh, c.fresh) << c.age_ms;
    }
    restart::RestartNote note{now, "2.0.0", {}, {}, false, {}};
    EXPECT_TRUE(restart::judge(note, now, "2.0.0").updated);
    EXPECT_FALSE(restart::judge(note, now, "2.0.1").updated);
    note.saved_at = INT64_MIN;
    EXPECT_FALSE(restart::judge(note, INT64_MAX, "2.0.0").fresh);
}

TEST(CleanRoute, InAppPathsOnly) {
    const std::string long_ok = "/" + std::string(511, 'a');
    const std::string long_bad = "/" + std::string(512, 'a');
    std::string two_byte = "/";
    for (int i = 0; i < 299; ++i) two_byte += "ş";
    struct Case { std::string route; std::optional<std::string> expected; };
    const Case cases[] = {
        {"  /play  ", "/play"}, {"//evil.example", std::nullopt}, {"/\\evil", std::nullopt},
        {"https://example.com/", std::nullopt}, {"", std::nullopt}, {"   ", std::nullopt}, {"/a\tb", std::nullopt},
        {"/a\xC2\x85" "b", std::nullopt}, {long_ok, long_ok}, {long_bad, std::nullopt}, {two_byte, two_byte},
    };
    for (const auto& c : cases) EXPECT_EQ(restart::clean_route(c.route), c.expected) << c.route.substr(0, 40);
}

}  // namespace

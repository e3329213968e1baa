#include "zr_mc/gamefiles/trash.hpp"
#include "zr_mc/store/glob.hpp"
#include "zr_mc/store/quick_play.hpp"

#include <gtest/gtest.h>

#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

#include <string>

namespace {

using zr_mc::store::glob::glob_match;
using namespace zr_mc::store::quick_play;
namespace trash = zr_mc::gamefiles::trash;

TEST(GlobMatch, StarsQuestionMarksAndLiterals) {
    struct Case {
        std::string_view pattern, path;
        bool matches;
    };
    const Case cases[] = {
        {"", "", true},
        {"", "a", false},
        {"**", "", true},
        {"**", "a", true},
        {"**", "x/y/z", true},
        {"*", "", true},
        {"*", "options.txt", true},
        {"*", "config/a.json", false},
        {"*.json", "a.json", true},
        {"*.json", "config/a.json", false},
        {"*.json", "a.json5", false},
        {"config/**", "config/", true},
        {"config/**", "config/a/b.json", true},
        {"config/**", "config", false},
        {"**/*.json", "a.json", true},
        {"**/*.json", "x/y/a.json", true},
        {"**/*.json", "x/y/a.toml", false},
        {"config/**/*.toml", "config/a.toml", true},
        {"config/**/*.toml", "config/x/y/a.toml", true},
        {"a/**/b", "a/b", true},
        {"a/**/b", "a/x/y/b", true},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "a/c", false},
        {"?", "\xC3\xA7", true},           // one character of two bytes
        {"??", "\xC3\xA7", false},
        {"[ab].txt", "[ab].txt", true},
        {"[ab].txt", "a.txt", false},
        {"Options.txt", "options.txt", false},
        {"a*", "a\\b", true},
        {"***", "a/b", true},              // two stars, then one
        {"a***b", "a/x/yb", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " vs " + std::string(c.path));
        EXPECT_EQ(glob_match(c.pattern, c.path), c.matches);
    }
}

TEST(TrashKind, WordsAreExactAndRoundTrip) {
    for (auto kind : {trash::TrashKind::World, trash::TrashKind::Backup, trash::TrashKind::Screenshot,
                      trash::TrashKind::ModSet, trash::TrashKind::VersionSet, trash::TrashKind::Instance})
        EXPECT_EQ(trash::trash_kind_from_word(trash::to_word(kind)).value(), kind);
    EXPECT_EQ(trash::trash_kind_from_word("versionSet").value(), trash::TrashKind::VersionSet);
    for (std::string_view refused : {"VersionSet", "versionset", " versionSet", "versionSet ", "mods", ""})
        EXPECT_FALSE(trash::trash_kind_from_word(refused)) << refused;
    EXPECT_EQ(trash::trash_kind_from_word("mods").error(),
              "unknown variant `mods`, expected one of `world`, `backup`, `screenshot`, `modSet`, `versionSet`, "
              "`instance`");
}

TEST(UnescapeBackslashes, EscapesAndWhatStaysAsWritten) {
    struct Case {
        std::string_view in, out;
    };
    const Case cases[] = {
        {R"(it\'s)", "it's"},
        {R"(a\"b\/c\\d)", "a\"b/c\\d"},
        {R"(\b\f\n\r\t)", "\b\f\n\r\t"},
        {R"(\q)", R"(\q)"},
        {"end\\", "end\\"},
        {R"(\u0041)", "A"},
        {R"(\u00e9)", "\xC3\xA9"},
        {R"(x\u41)", R"(x\u41)"},
        {R"(\u12\\n)", R"(\u12\\n)"},            // the second backslash is among the four
        {R"(\uD83D\uDE00)", R"(\uD83D\uDE00)"},  // surrogate halves stay
        {"\\u00\xC3\xA9x", "\\u00\xC3\xA9x"},     // a non-hex character among the four
        {"\\\xC3\xA7", "\\\xC3\xA7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.in));
        EXPECT_EQ(unescape_backslashes(c.in), c.out);
    }
}

TEST(QuickPlayEntry, KindsIdentifiersAndTimes) {
    auto entry = [](std::string type, std::string id, std::optional<std::string> time = std::nullopt) {
        return QuickPlayEntry::from_raw({std::move(type), std::move(id), R"(My \t World)", std::move(time)});
    };
    EXPECT_EQ(entry("realms", "123")->kind, QuickPlayKind::Realms);
    EXPECT_EQ(entry("multiplayer", "mc.example.org")->kind, QuickPlayKind::Multiplayer);
    for (std::string type : {"Realms", " singleplayer", "singleplayer ", "world"})
        EXPECT_FALSE(entry(type, "x")) << type;
    EXPECT_FALSE(entry("singleplayer", "   "));
    EXPECT_FALSE(entry("singleplayer", R"(\t)"));
    EXPECT_FALSE(entry("singleplayer", "\xE3\x80\x80"));  // ideographic space
    auto world = entry("singleplayer", R"( New World\'s )");
    ASSERT_TRUE(world);
    EXPECT_EQ(world->identifier, " New World's ");
    EXPECT_EQ(world->name, R"(My \t World)");

    auto utc = entry("singleplayer", "w", "2024-05-01T12:30:00Z")->last_played_ms;
    ASSERT_TRUE(utc);
    EXPECT_EQ(*utc, 1714566600000);
    EXPECT_EQ(entry("singleplayer", "w", "2024-05-01T15:30:00+03:00")->last_played_ms, utc);
    EXPECT_EQ(entry("singleplayer", "w", "2024-05-01T12:30:00.1239Z")->last_played_ms, *utc + 123);
    for (std::string time : {"2024-05-01T12:30:00", "", "2024-13-01T00:00:00Z", "yesterday"}) {
        auto untimed = entry("singleplayer", "w", time);
        ASSERT_TRUE(untimed) << time;
        EXPECT_FALSE(untimed->last_played_ms) << time;
    }
    EXPECT_EQ(parse_rfc3339_ms("1969-12-31T23:59:59.5Z"), -500);
}

TEST(LatestQuickPlayEntry, NewestWinsAndOneBadElementSpoilsTheText) {
    auto latest = latest_quick_play_entry(
        "\xEF\xBB\xBF\xEF\xBB\xBF"
        R"([{"type":"singleplayer","id":"old","lastPlayedTime":"2024-01-01T00:00:00Z"},
            {"type":"multiplayer","id":"new","name":"Server","lastPlayedTime":"2024-06-01T00:00:00Z","extra":1},
            {"type":"singleplayer","id":"untimed","lastPlayedTime":null},
            {"type":"legacy","id":"refused","lastPlayedTime":"2030-01-01T00:00:00Z"}]  )");
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->identifier, "new");
    // Equal times: the later element wins; no times at all: the last one.
    EXPECT_EQ(latest_quick_play_entry(R"([{"type":"realms","id":"a"},{"type":"realms","id":"b"}])")->identifier, "b");
    const char* spoiled[] = {
        R"([{"type":"singleplayer","id":"a"},{"type":"singleplayer"}])",
        R"([{"type":"singleplayer","id":"a","id":"b"}])",
        R"([{"type":"singleplayer","id":null}])",
        R"([{"type":"singleplayer","id":"a","name":3}])",
        R"({"type":"singleplayer","id":"a"})",
        R"([{"type":"singleplayer","id":"a"}] x)",
        R"([{"type":"legacy","id":"a"}])",
    };
    for (const char* text : spoiled)
        EXPECT_FALSE(latest_quick_play_entry(text)) << text;
}

TEST(ReadQuickPlayLog, FindsTheWorldAndRefusesBadFiles) {
    zr_testkit::TempDir dir;
    auto game = dir.path();
    auto log = game / "quickPlay/log.json";
    EXPECT_FALSE(read_quick_play_log(game));  // no history yet
    zr_testkit::write_file(game / "saves/New World/level.dat", "x");
    struct Case {
        std::string name;
        std::string text;
        bool entry;
        std::optional<std::string> world;
    };
    const Case cases[] = {
        {"a world that is there", R"([{"type":"singleplayer","id":"New World"}])", true, "New World"},
        {"a world that is gone", R"([{"type":"singleplayer","id":"Old World"}])", true, std::nullopt},
        {"an identifier that climbs out", R"([{"type":"singleplayer","id":"..\/saves"}])", true, std::nullopt},
        {"a parent identifier", R"([{"type":"singleplayer","id":".."}])", true, std::nullopt},
        {"a server", R"([{"type":"multiplayer","id":"New World"}])", true, std::nullopt},
        {"not UTF-8", "[{\"type\":\"singleplayer\",\"id\":\"\xFF\"}]", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zr_testkit::write_file(log, c.text);
        auto found = read_quick_play_log(game);
        ASSERT_EQ(found.has_value(), c.entry);
        if (!found)
            continue;
        EXPECT_EQ(found->world.has_value(), c.world.has_value());
        if (found->world && c.world) {
            EXPECT_EQ(*found->world, game / "saves" / *c.world);
        }
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "zr_mc/launch/log.hpp"
#include "zr_testkit/env.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zr_mc::launch::log;

struct Expected {
    std::optional<std::string> time;
    LogLevel level;
    std::optional<std::string> thread, logger;
    std::string message;
};

void expect_line(const LogLine& line, const Expected& expected) {
    EXPECT_EQ(line.time, expected.time);
    EXPECT_EQ(line.level, expected.level);
    EXPECT_EQ(line.thread, expected.thread);
    EXPECT_EQ(line.logger, expected.logger);
    EXPECT_EQ(line.message, expected.message);
}

TEST(GameLogLines, PlainLinesFollowTheGameLayoutsElseAGuessedLevel) {
    using L = LogLevel;
    const std::nullopt_t none = std::nullopt;
    struct Case {
        std::string text;
        Expected expected;
    };
    const Case cases[] = {
        {"[12:34:56] [Main thread/INFO]: Hello", {"12:34:56", L::Info, "Main thread", none, "Hello"}},
        {"[12:34:56] [main/WARN] [net.Mod/]: x\r\n", {"12:34:56", L::Warn, "main", "net.Mod/", "x"}},
        {"[12:34:56] [main/ERROR] (Loader) boom", {"12:34:56", L::Error, "main", "Loader", "boom"}},
        {"[31Jan2025 12:34:56.789] [main/INFO] [a.b.Loader/LOADER]: x", {"12:34:56", L::Info, "main", "a.b.Loader/LOADER", "x"}},
        {"[9:05:01] [main/info]: x", {"9:05:01", L::Info, "main", none, "x"}},
        {"[12:34:56] [/DEBUG]: ", {"12:34:56", L::Debug, "", none, ""}},
        {"[12:34:56] [main/FOO]: x", {none, L::Info, none, none, "[12:34:56] [main/FOO]: x"}},
        {"[12:34:56 WARN]: x", {"12:34:56", L::Warn, none, none, "x"}},
        {"2025-01-31 12:34:56 [ERROR] x", {"12:34:56", L::Error, none, none, "x"}},
        {"[12:34:56 warn]: x", {none, L::Info, none, none, "[12:34:56 warn]: x"}},
        {"\tat net.minecraft.Main.main(Main.java:1)", {none, L::Error, none, none, "\tat net.minecraft.Main.main(Main.java:1)"}},
        {"Exception in thread \"main\" x", {none, L::Error, none, none, "Exception in thread \"main\" x"}},
        {"Caused by: java.io.IOException", {none, L::Error, none, none, "Caused by: java.io.IOException"}},
        {"Warning: low", {none, L::Warn, none, none, "Warning: low"}},
        {"#@!@# Game crashed!", {none, L::Fatal, none, none, "#@!@# Game crashed!"}},
        {"some debug text", {none, L::Info, none, none, "some debug text"}},
        {"... 12 more", {none, L::Error, none, none, "... 12 more"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        expect_line(parse_plain_line(c.text), c.expected);
    }
}

TEST(GameLogLines, TextFormRoundTripsThroughThePlainParser) {
    LogLine full{"01:02:03", LogLevel::Warn, "Render thread", "Mod", "hi there"};
    EXPECT_EQ(to_text(full), "[01:02:03] [Render thread/WARN] [Mod]: hi there");
    EXPECT_EQ(parse_plain_line(to_text(full)), full);
    EXPECT_EQ(to_text({std::nullopt, LogLevel::Info, "main", std::nullopt, "x"}), "[main/INFO]: x");
    EXPECT_EQ(to_text({"01:02:03", LogLevel::Error, std::nullopt, "ignored", "x"}), "[01:02:03] [ERROR]: x");
    EXPECT_EQ(to_text({std::nullopt, LogLevel::Fatal, std::nullopt, "ignored", "bare"}), "bare");
}

TEST(GameLogLines, XmlEventsGiveLevelThreadLoggerAndMessage) {
    struct LocalZone {
        std::optional<zr_testkit::ScopedEnv> zone;
        LocalZone() {
            zone.emplace("TZ", "UTC");
            ::tzset();
        }
        ~LocalZone() {
            zone.reset();
            ::tzset();
        }
    };
    LocalZone utc;
    auto line = parse_log4j_events(
        "<log4j:Event logger=\"\" timestamp=\" 1700000000123 \" level=\"warn\" thread=\"Render thread\">\n"
        "<log4j:Message><![CDATA[a &lt; b]]></log4j:Message>\n</log4j:Event>");
    ASSERT_TRUE(line);
    expect_line(*line, {"22:13:20", LogLevel::Warn, "Render thread", std::nullopt, "a &lt; b"});

    line = parse_log4j_events(
        "<log4j:Event logger=\"net.X\" timestamp=\"abc\" level=\"NOPE\" thread=\"main\">"
        "<log4j:Message>fell &amp; rose\r\n</log4j:Message><log4j:Throwable>java.lang.Error: x\n\tat a.B\n"
        "</log4j:Throwable></log4j:Event>");
    ASSERT_TRUE(line);
    expect_line(*line, {std::nullopt, LogLevel::Info, "main", "net.X", "fell & rose\njava.lang.Error: x\n\tat a.B"});

    line = parse_log4j_events("<log4j:Event timestamp=\"253402207200001\"><log4j:Message></log4j:Message>"
                              "<log4j:Throwable>only trace</log4j:Throwable></log4j:Event>");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->time, std::nullopt);
    EXPECT_EQ(line->thread, std::nullopt);
    EXPECT_EQ(line->message, "only trace");

    EXPECT_FALSE(parse_log4j_events("no event here"));
    EXPECT_FALSE(parse_log4j_events("<log4j:Event level=\"INFO\""));
}

TEST(GameLogLines, UnescapingIsOnePassAndKeepsWhatItCannotRead) {
    struct Case {
        std::string text, expected;
    };
    const Case cases[] = {
        {"&amp;lt;", "&lt;"},        {"&#65;&#x41;&#X41;&#+65;", "AAAA"}, {"&#xD800;", "&#xD800;"},
        {"&nope; & x", "&nope; & x"}, {"&#x110000;", "&#x110000;"},       {"&quot;&apos;&gt;", "\"'>"},
        {"&averyveryverylongname;", "&averyveryverylongname;"},           {"a &lt", "a &lt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(xml_unescape(c.text), c.expected);
    }
    EXPECT_EQ(xml_element_text("<m>a&amp;<![CDATA[<&amp;>]]>b</m>", "m"), "a&<&amp;>b");
    EXPECT_EQ(xml_element_text("<m>open <x/> to the end", "m"), "open <x/> to the end");
    EXPECT_EQ(xml_element_text("<m a=\"1\">x</m>", "m"), std::nullopt);
}

TEST(GameLogLines, NamesAndContinuationsOfStoredLogs) {
    EXPECT_EQ(parse_game_log_name("game-inst_1-20250131-235959.log"), (GameLogName{"inst_1", "20250131-235959"}));
    EXPECT_EQ(parse_game_log_name("game-a-b-20250131-235959.log"), (GameLogName{"a-b", "20250131-235959"}));
    for (const char* bad : {"game--20250131-235959.log", "game-a-2025013x-235959.log", "game-a-20250131-235959.txt",
                            "gam-a-20250131-235959.log", "game-a-20250131_235959.log", "latest.log"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse_game_log_name(bad));
    }
    struct Case {
        const char* line;
        bool continuation;
    };
    const Case cases[] = {{"\tat a.b.C(C.java:1)", true}, {" x", true}, {"Caused by: x", true}, {"... 3 more", true},
                          {"java.lang.IllegalStateException: x", true}, {"a.b.SomeError", true},
                          {"Exception: x", false}, {"[12:00:00] [main/INFO]: x", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(is_log_continuation(c.line), c.continuation);
    }
}

TEST(GameLogFile, NamedPerStartWithHeaderAndBoundedInSize) {
    zr_testkit::TempDir folder;
    const auto logs = folder.path() / "data" / "logs";
    auto first = open_game_log(logs, "my pack.1", "# Zorvanta Launcher game log\n# command: java");
    auto second = open_game_log(logs, "my pack.1", "h");
    ASSERT_TRUE(first.path() && second.path());
    const auto name = first.path()->filename().string();
    ASSERT_TRUE(parse_game_log_name(name));
    EXPECT_EQ(parse_game_log_name(name)->instance_id, "my_pack_1");
    // Within the same second the second start gets "-2" before ".log".
    const auto second_name = second.path()->filename().string();
    if (!parse_game_log_name(second_name)) {
        EXPECT_EQ(second_name, name.substr(0, name.size() - 4) + "-2.log");
    }
    EXPECT_NE(first.path(), second.path());

    const std::string chunk(1023, 'x');
    for (int i = 0; i < 10 * 1024; ++i) first.write_line(chunk);
    first.close();
    first.write_line("after close");
    const auto text = zr_testkit::read_file(*first.path());
    EXPECT_EQ(text.rfind("# Zorvanta Launcher game log\n# command: java\n", 0), 0u);
    EXPECT_GE(text.size(), GameLogFile::LIMIT_BYTES);
    EXPECT_LT(text.size(), GameLogFile::LIMIT_BYTES + 2048);
    EXPECT_TRUE(text.ends_with("\n[log truncated: 8 MB limit reached]\n"));
}

TEST(GameLogFile, AFolderThatCannotBeMadeGivesNoFile) {
    zr_testkit::TempDir folder;
    zr_testkit::write_file(folder.path() / "logs", "a file in the way");
    auto file = open_game_log(folder.path() / "logs", "a", "h");
    EXPECT_FALSE(file.path());
    file.write_line("nothing happens");
}

TEST(GameLogFile, TheGamesOwnLogDatesTheEndOfAGameLeftRunning) {
    zr_testkit::TempDir folder;
    EXPECT_FALSE(latest_log_written_since(folder.path(), 0).first);
    zr_testkit::write_file(folder.path() / "logs" / "latest.log", "x");
    const auto now_ms = static_cast<std::int64_t>(std::time(nullptr)) * 1000;
    auto [written, at] = latest_log_written_since(folder.path(), now_ms - 60'000);
    EXPECT_TRUE(written);
    EXPECT_NEAR(static_cast<double>(at), static_cast<double>(now_ms), 5000.0);
    EXPECT_FALSE(latest_log_written_since(folder.path(), now_ms + 60'000).first);
}

}  // namespace

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "launch_events.hpp"
#include "zr_mc/launch/capture.hpp"
#include "zr_rt/process.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

using namespace zr_mc::launch::process;
using zr_mc::launch::log::LogLine;

using Recorder = zr_mc_test::EventRecorder;

std::shared_ptr<GameOutput> make_output(Recorder& recorder, bool probe_active = false,
                                        zr_mc::launch::log::GameLogFile file = {}) {
    return std::make_shared<GameOutput>(std::chrono::steady_clock::now(), std::chrono::system_clock::now(),
                                        recorder.sink(), std::move(file), probe_active);
}

std::vector<std::string> messages(const std::vector<LogLine>& lines) {
    std::vector<std::string> result;
    for (const auto& line : lines) result.push_back(line.message);
    return result;
}

TEST(GameCapture, EventsAreAssembledAcrossLinesAndPlainLinesPassAtOnce) {
    EventAssembler assembler;
    EXPECT_TRUE(assembler.feed("").empty());
    EXPECT_TRUE(assembler.feed(" \t ").empty());
    EXPECT_EQ(messages(assembler.feed("  plain text")), std::vector<std::string>{"  plain text"});
    EXPECT_TRUE(assembler.feed("   <log4j:Event logger=\"a\" level=\"INFO\" thread=\"main\">").empty());
    EXPECT_TRUE(assembler.feed("<log4j:Message><![CDATA[three lines]]></log4j:Message>").empty());
    EXPECT_EQ(messages(assembler.feed("</log4j:Event>")), std::vector<std::string>{"three lines"});
    EXPECT_EQ(messages(assembler.feed("<log4j:Event level=\"INFO\"><log4j:Message>one</log4j:Message></log4j:Event>")),
              std::vector<std::string>{"one"});

    // Still open at the end of the stream: its lines come back as plain lines.
    EXPECT_TRUE(assembler.feed("<log4j:Event level=\"INFO\">").empty());
    EXPECT_TRUE(assembler.feed("  ").empty());
    EXPECT_TRUE(assembler.feed("[12:00:00] [main/INFO]: inside").empty());
    EXPECT_EQ(messages(assembler.finish()), (std::vector<std::string>{"<log4j:Event level=\"INFO\">", "inside"}));
}

TEST(GameCapture, AnEventThatNeverClosesIsCutAtItsLimit) {
    EventAssembler assembler;
    EXPECT_TRUE(assembler.feed("<log4j:Event>").empty());
    const std::string chunk(64 * 1024, 'x');
    std::vector<LogLine> flushed;
    int fed = 0;
    while (flushed.empty() && fed < 100) {
        flushed = assembler.feed(chunk);
        ++fed;
    }
    EXPECT_EQ(fed, 64);  // 4 MiB of text
    EXPECT_FALSE(assembler.inside());
    EXPECT_EQ(flushed.size(), 65u);  // the opening line and every chunk
    EXPECT_EQ(messages(assembler.feed("next")), std::vector<std::string>{"next"});
}

TEST(GameCapture, ALineIsMaskedBeforeTheFileTheTailAndTheSink) {
    zr_testkit::TempDir folder;
    Recorder recorder;
    auto output = make_output(recorder, false, zr_mc::launch::log::open_game_log(folder.path(), "a", "# header"));
    output->push_line({"01:02:03", zr_mc::launch::log::LogLevel::Info, "user /home/ali", "token=abc",
                       "--accessToken abcdef12 end"});
    const std::string expected = "[01:02:03] [user /home/********/INFO] [token=********]: --accessToken ******** end";
    EXPECT_EQ(output->tail_text(), expected + "\n");
    EXPECT_EQ(recorder.seen(), std::vector<std::string>{"line:--accessToken ******** end"});
    output->close_log();
    EXPECT_EQ(zr_testkit::read_file(*output->log_path()), "# header\n" + expected + "\n");
}

TEST(GameCapture, WindowMarkersCountOnceAndNotAfterTheEnd) {
    struct Case {
        bool probe_active;
        std::string message;
        bool marks;
    };
    const Case cases[] = {
        {false, "LWJGL Version: 3.3.3", true},        {true, "LWJGL Version: 3.3.3", false},
        {true, "  Sound engine started", true},       {false, "Created: 1024x512x4 minecraft:textures/atlas/blocks.png", true},
        {false, "Created: 2 things", false},          {false, "Requested GL version 3.2", true},
        {true, "Reloading ResourceManager: vanilla", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Recorder recorder;
        auto output = make_output(recorder, c.probe_active);
        output->push_line({std::nullopt, zr_mc::launch::log::LogLevel::Info, std::nullopt, std::nullopt, c.message});
        output->push_line({std::nullopt, zr_mc::launch::log::LogLevel::Info, std::nullopt, std::nullopt, c.message});
        std::vector<std::string> expected{"line:" + c.message};
        if (c.marks) expected.push_back("window");  // after the line that caused it, once
        expected.push_back("line:" + c.message);
        EXPECT_EQ(recorder.seen(), expected);
        EXPECT_EQ(output->window_shown(), c.marks);
        EXPECT_EQ(output->window_after().has_value(), c.marks);
    }
    Recorder recorder;
    auto output = make_output(recorder);
    output->set_ended();
    output->push_line({std::nullopt, zr_mc::launch::log::LogLevel::Info, std::nullopt, std::nullopt, "Sound engine started"});
    output->mark_window_shown(WindowSignal::GaveUp);
    EXPECT_FALSE(output->window_shown());
    EXPECT_EQ(recorder.seen().size(), 1u);
}

TEST(GameCapture, TheTailKeepsTheLatestLines) {
    Recorder recorder;
    auto output = make_output(recorder);
    EXPECT_EQ(output->tail_text(), "");
    for (int i = 0; i < 3005; ++i)
        output->push_line({std::nullopt, zr_mc::launch::log::LogLevel::Info, std::nullopt, std::nullopt,
                           std::to_string(i)});
    EXPECT_EQ(output->tail_size(), GameOutput::TAIL_LINES);
    const auto text = output->tail_text();
    EXPECT_EQ(text.rfind("5\n6\n", 0), 0u);
    EXPECT_TRUE(text.ends_with("\n3004\n"));
}

TEST(GameCapture, APipeIsReadLineByLineToItsEnd) {
    zr_testkit::TestRuntime runtime;
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    Recorder recorder;
    auto output = make_output(recorder);
    auto counter = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::string input = "first\r\n\n   \nmid\rdle\nbad \xff byte\n";
    input += "<log4j:Event level=\"ERROR\" thread=\"t\">\n<log4j:Message>ev</log4j:Message>\n</log4j:Event>\n";
    input += std::string(LINE_LIMIT_BYTES + 10, 'y') + "\n";
    input += "<log4j:Event level=\"INFO\">\nunclosed\nlast without end";
    std::thread writer([&] {
        std::string_view rest = input;
        while (!rest.empty()) {
            const auto written = ::write(ends[1], rest.data(), std::min<std::size_t>(rest.size(), 3000));
            if (written <= 0) break;
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
        ::close(ends[1]);
    });
    runtime.run(pump_game_output(zr_rt::PipeReader(runtime.runtime->executor(), ends[0]), counter, output));
    writer.join();
    const std::vector<std::string> expected{
        "line:first", "line:mid\rdle", "line:bad \xEF\xBF\xBD byte", "line:ev",
        "line:" + std::string(LINE_LIMIT_BYTES, 'y'), "line:<log4j:Event level=\"INFO\">", "line:unclosed",
        "line:last without end"};
    EXPECT_EQ(recorder.seen(), expected);
    EXPECT_EQ(counter->load(), input.size());
}

}  // namespace

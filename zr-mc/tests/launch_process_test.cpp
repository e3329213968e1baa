// The game started under a real JVM (the stand-in game), followed to its end by the watcher.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zr_desktop/process.hpp"
#include "launch_events.hpp"
#include "zr_mc/launch/process.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/stand_in_game.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zr_mc::launch::process;
using namespace std::chrono_literals;

const std::string TOKEN = "eyTOKENsecret123";

using Recorder = zr_mc_test::EventRecorder;

struct Fixture {
    zr_testkit::TempDir folder;
    zr_testkit::TestRuntime runtime;
    Recorder recorder;

    // The stand-in game as the command line builder shapes it: JVM arguments (the player's own
    // among them), the main class, then the game's steps with the account's token.
    zr_mc::launch::command::GameCommand command(std::vector<std::string> steps) const {
        const auto& game = zr_testkit::stand_in_game();
        zr_mc::launch::command::GameCommand command;
        command.program = game.java.string();
        command.args = {"-Xmx256m", "-XX:+UseSerialGC", "-Dplayer.choice=1", "-cp", game.classes.string(),
                        game.main_class, "--accessToken", TOKEN};
        command.user_jvm_start = 1;
        command.extra_jvm_start = 3;
        command.main_class_index = 5;
        command.args.insert(command.args.end(), steps.begin(), steps.end());
        command.working_dir = folder.path() / "instances" / "a b" / "minecraft";
        command.secrets = {TOKEN};
        return command;
    }

    SpawnRequest request() {
        SpawnRequest request;
        request.instance_id = "inst-1";
        request.logs_dir = folder.path() / "logs";
        request.sink = recorder.sink();
        return request;
    }

    RunningGame start(const zr_mc::launch::command::GameCommand& command) {
        auto started = runtime.run(spawn_game(request(), command));
        if (!started) throw std::runtime_error(zr_mc::to_string(started.error()));
        return std::move(*started);
    }

    GameExit finish(RunningGame game) { return runtime.run(wait_for_exit(std::move(game))); }
};

bool eventually(auto condition, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

TEST(GameProcess, LinesReachTheWatcherInOrderMaskedAndTheExitIsJudged) {
    for (int code : {0, 1, 255}) {
        SCOPED_TRACE(code);
        Fixture fixture;
        auto command = fixture.command({"print:[12:00:00] [main/INFO]: hello with " + TOKEN,
                                        "event:WARN:session token=abc123", "print:Sound engine started",
                                        "print:last", "exit:" + std::to_string(code)});
        auto game = fixture.start(command);
        const auto log_path = game.output->log_path();
        auto exit = fixture.finish(game);

        const std::vector<std::string> expected{"started",
                                                "line:hello with ********",
                                                "line:session token=********",
                                                "line:Sound engine started",
                                                "window",
                                                "line:last",
                                                "exited:" + std::to_string(code)};
        auto seen = fixture.recorder.seen();
        if (code == 0) {
            EXPECT_EQ(seen, expected);  // a clean exit in under 20 s without a crash report
            EXPECT_FALSE(exit.diagnosis);
        } else {
            ASSERT_EQ(seen.size(), expected.size() + 1);
            EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.end() - 1), expected);
            EXPECT_EQ(seen.back(), "crashed");
            ASSERT_TRUE(exit.diagnosis);
            EXPECT_EQ(exit.diagnosis->exit_code, code);
            EXPECT_EQ(exit.diagnosis->log_file, exit.log_path);
            EXPECT_FALSE(exit.diagnosis->crash_report);
        }
        EXPECT_EQ(exit.code, code);
        EXPECT_FALSE(exit.killed);
        EXPECT_TRUE(exit.played_secs.has_value());
        ASSERT_TRUE(log_path);
        EXPECT_EQ(exit.log_path, log_path->string());
        const auto text = zr_testkit::read_file(*log_path);
        EXPECT_EQ(text.find(TOKEN), std::string::npos);
        EXPECT_EQ(text.rfind("# Zorvanta Launcher game log\n# command: ", 0), 0u);
        EXPECT_NE(text.find(" --accessToken ******** "), std::string::npos);
        EXPECT_NE(text.find("[12:00:00] [main/INFO]: hello with ********\n"), std::string::npos);
        EXPECT_TRUE(fs::is_directory(command.working_dir));
    }
}

TEST(GameProcess, AWindowProbeMarksTheWindowAndSilencesWeakMarkers) {
    struct Case {
        bool window_up;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true, {"started", "window", "line:LWJGL Version: 3.3.3", "exited:0"}},
        {false, {"started", "line:LWJGL Version: 3.3.3", "exited:0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window_up);
        Fixture fixture;
        auto request = fixture.request();
        std::atomic<int> probes{0};
        request.window_probe = [&](std::uint32_t) {
            ++probes;
            return c.window_up;
        };
        auto command = fixture.command({"sleep:700", "print:LWJGL Version: 3.3.3", "sleep:300", "exit:0"});
        auto started = fixture.runtime.run(spawn_game(std::move(request), command));
        ASSERT_TRUE(started);
        auto exit = fixture.finish(*started);
        EXPECT_EQ(fixture.recorder.seen(), c.expected);
        EXPECT_EQ(exit.played_secs.has_value(), c.window_up);
        EXPECT_GE(probes.load(), c.window_up ? 1 : 3);  // every 250 ms until the window is up
        if (c.window_up) {
            EXPECT_EQ(probes.load(), 1);
        }
    }
}

TEST(GameProcess, AStopEndsTheWholeGroupAndIsNotACrash) {
    Fixture fixture;
    auto game = fixture.start(fixture.command({"child", "hang"}));
    ASSERT_TRUE(eventually([&] { return fixture.recorder.line_after("child ").has_value(); }));
    const auto child = static_cast<std::uint32_t>(std::stoul(*fixture.recorder.line_after("child ")));
    ASSERT_TRUE(zr_desktop::process_alive(child));
    game.stop.fire();
    game.stop.fire();  // twice changes nothing
    auto exit = fixture.finish(game);
    EXPECT_TRUE(exit.killed);
    EXPECT_FALSE(exit.code);
    EXPECT_FALSE(exit.diagnosis);
    EXPECT_TRUE(eventually([&] { return !zr_desktop::process_alive(child); }));
}

TEST(GameProcess, ADroppedHandleLeavesTheGameRunningAndFollowed) {
    Fixture fixture;
    auto game = fixture.start(fixture.command({"sleep:1500", "exit:0"}));
    const auto pid = *game.pid;
    auto exit = game.exit;
    game = RunningGame{};
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(zr_desktop::process_alive(pid));
    auto record = fixture.runtime.run(exit.wait());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->code, 0);
}

TEST(GameProcess, EnvironmentAndInputOfTheGame) {
    Fixture fixture;
    ::setenv("ZR_LAUNCH_KEPT", "kept", 1);
    ::setenv("ZR_LAUNCH_REPLACED", "old", 1);
    auto command = fixture.command({"env:ZR_LAUNCH_KEPT", "env:ZR_LAUNCH_REPLACED", "stdin", "exit:0"});
    command.env = {{"ZR_LAUNCH_REPLACED", "new"}};
    fixture.finish(fixture.start(command));
    EXPECT_EQ(fixture.recorder.line_after("env ZR_LAUNCH_KEPT="), "kept");
    EXPECT_EQ(fixture.recorder.line_after("env ZR_LAUNCH_REPLACED="), "new");
    EXPECT_EQ(fixture.recorder.line_after("stdin "), "-1");
    ::unsetenv("ZR_LAUNCH_KEPT");
    ::unsetenv("ZR_LAUNCH_REPLACED");
}

TEST(GameProcess, ACommandLinePastTheKernelsLimitStartsThroughAnArgumentFile) {
    Fixture fixture;
    auto command = fixture.command({"proplen:zr.big", "exit:0"});
    // One JVM argument over the kernel's limit of 131,072 bytes for a single argument.
    command.args.insert(command.args.begin() + 3, "-Dzr.big=" + std::string(200'000, 'x'));
    command.extra_jvm_start += 1;
    command.main_class_index += 1;
    auto request = fixture.request();
    request.java_major = 17;
    auto started = fixture.runtime.run(spawn_game(std::move(request), command));
    ASSERT_TRUE(started.has_value()) << zr_mc::to_string(started.error());
    fixture.finish(std::move(*started));
    EXPECT_EQ(fixture.recorder.line_after("proplen zr.big="), "200000");
    const auto file = fixture.folder.path() / "cache" / "launch" / "inst-1.args";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(zr_testkit::read_file(file).find(TOKEN), std::string::npos) << "the session stays off the disk";
}

TEST(GameProcess, BehindAWrapperTheJvmsOwnFatalErrorFileIsAnalysed) {
    Fixture fixture;
    const auto wrapper = fixture.folder.path() / "wrap.sh";
    // Runs the JVM as its child rather than in its own place.
    zr_testkit::write_file(wrapper, "#!/bin/sh\n\"$@\"\nexit $?\n");
    ::chmod(wrapper.c_str(), 0755);
    auto command = fixture.command({"pid", "sleep:2500", "exit:3"});
    command.args.insert(command.args.begin(), command.program);
    command.program = wrapper.string();
    command.prefix_len = 1;
    command.user_jvm_start += 1;
    command.extra_jvm_start += 1;
    auto game = fixture.start(command);
    ASSERT_TRUE(eventually([&] { return fixture.recorder.line_after("pid ").has_value(); }));
    const auto jvm = *fixture.recorder.line_after("pid ");
    EXPECT_NE(std::to_string(*game.pid), jvm);
    // What the JVM leaves when it dies of a fatal error, under its own id.
    const auto fatal = command.working_dir / ("hs_err_pid" + jvm + ".log");
    zr_testkit::write_file(fatal, "#\n# A fatal error has been detected by the Java Runtime Environment:\n#\n"
                                  "#  SIGSEGV (0xb) at pc=0x00007f0000000000, pid=" + jvm + ", tid=1\n");
    zr_testkit::write_file(command.working_dir / ("hs_err_pid" + std::to_string(*game.pid) + ".log"), "not this one");
    auto exit = fixture.finish(game);
    EXPECT_EQ(exit.code, 3);
    ASSERT_TRUE(exit.diagnosis);
    EXPECT_EQ(exit.diagnosis->crash_report, fatal.string());
}

TEST(GameProcess, AWindowNeverSeenCountsAsShownAfterTheGiveUpTime) {
    Fixture fixture;
    auto request = fixture.request();
    request.window_give_up = 400ms;
    auto command = fixture.command({"sleep:1500", "exit:0"});
    auto started = fixture.runtime.run(spawn_game(std::move(request), command));
    ASSERT_TRUE(started);
    auto exit = fixture.finish(*started);
    EXPECT_EQ(fixture.recorder.seen(), (std::vector<std::string>{"started", "window", "exited:0"}));
    ASSERT_TRUE(exit.played_secs.has_value()) << "play time counts from the give-up mark";
    EXPECT_LE(*exit.played_secs, 2u);
}

TEST(GameProcess, AReaderHeldOpenByALeftoverProcessIsAbortedAfterItsTime) {
    Fixture fixture;
    const auto wrapper = fixture.folder.path() / "leave.sh";
    // Leaves a process behind that keeps the game's output pipes open.
    zr_testkit::write_file(wrapper, "#!/bin/sh\nsleep 30 &\nexec \"$@\"\n");
    ::chmod(wrapper.c_str(), 0755);
    auto command = fixture.command({"print:bye", "exit:0"});
    command.args.insert(command.args.begin(), command.program);
    command.program = wrapper.string();
    command.prefix_len = 1;
    auto request = fixture.request();
    request.reader_timeout = 300ms;
    auto started = fixture.runtime.run(spawn_game(std::move(request), command));
    ASSERT_TRUE(started);
    const auto before = std::chrono::steady_clock::now();
    auto exit = fixture.finish(*started);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    EXPECT_EQ(exit.code, 0);
    EXPECT_EQ(fixture.recorder.line_after("bye"), "");
    ::kill(-static_cast<pid_t>(*started->pid), SIGKILL);  // the leftover sleep
}

TEST(GameEnd, JudgedFromCodeWindowTimeReportAndTail) {
    using J = EndJudgement;
    struct Case {
        const char* name;
        std::optional<std::int32_t> code;
        std::optional<std::chrono::nanoseconds> played;
        bool report, orderly;
        J judgement;
    };
    const Case cases[] = {
        {"clean and quick, no report", 0, std::nullopt, false, false, J::NotACrash},
        {"clean and quick with a report", 0, std::nullopt, true, false, J::Crash},
        {"failed after two minutes on screen, orderly tail", 1, 120s, false, true, J::FailedWhileClosing},
        {"failed after 59 s on screen, orderly tail", 1, 59s, false, true, J::Crash},
        {"failed after two minutes, no orderly stop", 1, 120s, false, false, J::Crash},
        {"a signal", std::nullopt, std::nullopt, false, true, J::Crash},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(judge_end(c.code, c.played, c.report, [&] { return c.orderly; }), c.judgement);
    }
    EXPECT_FALSE(end_needs_a_look(true, 1, 5));
    EXPECT_FALSE(end_needs_a_look(false, 0, 25));
    EXPECT_TRUE(end_needs_a_look(false, 0, 5));
    EXPECT_TRUE(end_needs_a_look(false, std::nullopt, 100));
}

// The kinds of end a player meets, from a real JVM through the watcher to the analysis.
TEST(GameProcess, RealCrashesAreAnalysedToTheirKind) {
    using zr_mc::launch::crash::CrashKind;
    struct Case {
        const char* name;
        std::vector<std::string> player_jvm_args;
        std::vector<std::string> steps;
        CrashKind kind;
        const char* crash_file;  // the file the diagnosis names: "report", "fatal" or none
    };
    const Case cases[] = {
        {"a crash report", {}, {"report"}, CrashKind::Unknown, "report"},
        {"out of memory", {"-Xmx32m"}, {"oom"}, CrashKind::OutOfMemory, nullptr},
        {"a bad JVM argument", {"-XX:+NoSuchOptionAtAll"}, {"exit:0"}, CrashKind::InvalidJvmArgument, nullptr},
        {"a JVM crash", {"-Xmx32m", "-XX:+CrashOnOutOfMemoryError", "-XX:-CreateCoredumpOnCrash"}, {"oom"},
         CrashKind::OutOfMemory, "fatal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture;
        auto command = fixture.command(c.steps);
        command.args.erase(command.args.begin() + 1, command.args.begin() + 3);
        command.args.insert(command.args.begin() + 1, c.player_jvm_args.begin(), c.player_jvm_args.end());
        command.extra_jvm_start = 1 + c.player_jvm_args.size();
        auto game = fixture.start(command);
        auto exit = fixture.finish(game);
        ASSERT_TRUE(exit.diagnosis);
        EXPECT_EQ(exit.diagnosis->kind, c.kind) << zr_mc::launch::crash::to_word(exit.diagnosis->kind);
        EXPECT_NE(exit.code, 0);
        if (!c.crash_file) {
            EXPECT_FALSE(exit.diagnosis->crash_report);
        } else if (std::string_view(c.crash_file) == "report") {
            EXPECT_EQ(exit.diagnosis->crash_report,
                      (command.working_dir / "crash-reports" / "crash-2025-01-31_12.34.56-client.txt").string());
        } else {
            EXPECT_EQ(exit.diagnosis->crash_report,
                      (command.working_dir / ("hs_err_pid" + std::to_string(*game.pid) + ".log")).string());
        }
    }
}

TEST(GameProcess, StartFailuresAreReportedWithWhatIsLeft) {
    Fixture fixture;
    auto command = fixture.command({});
    zr_testkit::write_file(fixture.folder.path() / "blocked", "a file where the game folder should be");
    command.working_dir = fixture.folder.path() / "blocked" / "minecraft";
    auto started = fixture.runtime.run(spawn_game(fixture.request(), command));
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().kind, zr_mc::ErrorKind::Io);
    EXPECT_EQ(started.error().path, command.working_dir);
    EXPECT_FALSE(fs::exists(fixture.folder.path() / "logs"));

    command = fixture.command({});
    command.program = (fixture.folder.path() / "no such java").string();
    started = fixture.runtime.run(spawn_game(fixture.request(), command));
    ASSERT_FALSE(started);
    EXPECT_EQ(zr_mc::to_string(started.error()),
              "process error: cannot start " + command.program + ": No such file or directory");
    std::vector<fs::path> logs(fs::directory_iterator(fixture.folder.path() / "logs"), {});
    ASSERT_EQ(logs.size(), 1u);
    const auto header = zr_testkit::read_file(logs[0]);
    EXPECT_EQ(header.rfind("# Zorvanta Launcher game log\n# command: \"" + command.program + "\" -Xmx256m", 0), 0u);
    EXPECT_EQ(std::count(header.begin(), header.end(), '\n'), 2);
    EXPECT_EQ(header.find(TOKEN), std::string::npos);
}

TEST(GameCommandDisplay, SecretsAreMaskedAndBlanksQuoted) {
    zr_mc::launch::command::GameCommand command;
    command.args = {"-Xmx2G", "-Dzorvanta.overlay.token=abc", "-Dx.TOKEN=********", "-Dx.token=",
                    "--session", "s", "--accessToken", "tok", "--name", "Ali Veli", "say \"hi\"",
                    "pre-secret123456-post", "-D=secret123456"};
    command.secrets = {"secret123456"};
    EXPECT_EQ(masked_arguments(command),
              (std::vector<std::string>{"-Xmx2G", "-Dzorvanta.overlay.token=********", "-Dx.TOKEN=********",
                                        "-Dx.token=", "--session", "********", "--accessToken", "********",
                                        "--name", "Ali Veli", "say \"hi\"", "pre-********-post", "-D=********"}));
    command.args = {"--accessToken", "tok", "a\u00a0b"};
    EXPECT_EQ(display_command(command, "/opt/my java/bin/java"),
              "\"/opt/my java/bin/java\" --accessToken ******** \"a\u00a0b\"");
    std::vector<std::string> out;
    quote_for_display(out, "say \"hi\"");
    EXPECT_EQ(out.back(), "\"say \\\"hi\\\"\"");
}

TEST(GameExitCell, AWriterGoneWithoutARecordGivesTheFallback) {
    zr_testkit::TestRuntime runtime;
    zr_testkit::TempDir folder;
    auto output = std::make_shared<GameOutput>(std::chrono::steady_clock::now(), std::chrono::system_clock::now(),
                                               EventSink{}, zr_mc::launch::log::open_game_log(folder.path(), "a", "h"),
                                               false);
    auto [writer, reader] = make_exit_cell();
    RunningGame game{1, {}, output, reader};
    { auto gone = std::move(writer); }
    auto exit = runtime.run(wait_for_exit(game));
    EXPECT_EQ(exit.log_path, output->log_path()->string());
    EXPECT_FALSE(exit.code);
    EXPECT_FALSE(exit.played_secs);
    EXPECT_EQ(exit.runtime_secs, 0u);
}

}  // namespace

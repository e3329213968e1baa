// Games left running at quit: the note, and adoption of a still-running stand-in game.
#include <gtest/gtest.h>

#include <thread>

#include "zr_desktop/process.hpp"
#include "zr_mc/launch/detached.hpp"
#include "zr_mc/launch/sessions.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/log_capture.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/stand_in_game.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace zr_mc::launch::detached;
using zr_mc::launch::process::RunningGame;

DetachedGame game(std::string instance, std::uint32_t pid) {
    DetachedGame record;
    record.instance_id = std::move(instance);
    record.pid = pid;
    record.process_started = 1700000000;
    record.started_at_ms = 1700000000123;
    record.game_dir = "/data/instances/" + record.instance_id + "/minecraft";
    return record;
}

TEST(DetachedNote, TwoGamesTravelInOneNoteAndAreReadOnce) {
    zr_testkit::TempDir data;
    auto first = game("a", 10);
    first.shown_at_ms = 1700000005000;
    first.account = GameAccount{"acc-1", "Ali"};
    auto second = game("b", 20);
    second.more.push_back(game("ignored", 30));  // one level only
    ASSERT_TRUE(save_detached_games(data.path(), {first, second}));
    const auto text = zr_testkit::read_file(data.path() / "running-game.json");
    EXPECT_NE(text.find("\n  \"instanceId\": \"a\",\n  \"pid\": 10,\n"), std::string::npos);
    EXPECT_NE(text.find("\"shownAtMs\": null"), std::string::npos);  // the second game's

    auto loaded = load_detached_games(data.path());
    second.more.clear();
    EXPECT_EQ(loaded, (std::vector<DetachedGame>{first, second}));
    EXPECT_FALSE(fs::exists(data.path() / "running-game.json"));
    EXPECT_TRUE(load_detached_games(data.path()).empty());

    ASSERT_TRUE(save_detached_games(data.path(), {first}));
    ASSERT_TRUE(save_detached_games(data.path(), {}));
    EXPECT_FALSE(fs::exists(data.path() / "running-game.json"));
}

TEST(DetachedNote, OptionalKeysReadAsNullAndADamagedNoteIsDroppedOnce) {
    zr_testkit::TempDir data;
    const auto note = data.path() / "running-game.json";
    zr_testkit::write_file(note, R"({"instanceId":"a","pid":1,"processStarted":2,"startedAtMs":3,"gameDir":"/g","x":1})");
    auto loaded = load_detached_games(data.path());
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_FALSE(loaded[0].shown_at_ms);
    EXPECT_FALSE(loaded[0].account);
    EXPECT_TRUE(loaded[0].more.empty());

    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {R"({"instanceId":"a","processStarted":2,"startedAtMs":3,"gameDir":"/g"})", "missing field `pid`"},
        {R"({"instanceId":"a","pid":1,"pid":1,"processStarted":2,"startedAtMs":3,"gameDir":"/g"})", "duplicate field `pid`"},
        {R"(5)", "expected struct DetachedGame"},
        {R"({"instanceId":"a","pid":1,"processStarted":2,"startedAtMs":3,"gameDir":"/g","account":5})", "expected struct GameAccount"},
        {R"({"instanceId":"a","pid":-1,"processStarted":2,"startedAtMs":3,"gameDir":"/g"})", "expected u32"},
        {R"({"instanceId":"a","pid":1,"processStarted":2,"startedAtMs":3,"gameDir":"/g"} x)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto capture = zr_testkit::LogCapture::install();
        zr_testkit::write_file(note, c.text);
        EXPECT_TRUE(load_detached_games(data.path()).empty());
        EXPECT_TRUE(capture->contains("unreadable note of a detached game"));
        EXPECT_TRUE(capture->contains(c.error)) << ::testing::PrintToString(capture->lines());
        EXPECT_FALSE(fs::exists(note));
    }
}

struct Adoption {
    zr_testkit::TempDir folder;
    zr_testkit::TestRuntime runtime;

    RunningGame start(std::vector<std::string> steps) {
        const auto& stand_in = zr_testkit::stand_in_game();
        zr_mc::launch::command::GameCommand command;
        command.program = stand_in.java.string();
        command.args = {"-cp", stand_in.classes.string(), stand_in.main_class};
        command.args.insert(command.args.end(), steps.begin(), steps.end());
        command.working_dir = folder.path() / "game";
        zr_mc::launch::process::SpawnRequest request;
        request.instance_id = "a";
        request.logs_dir = folder.path() / "logs";
        auto started = runtime.run(zr_mc::launch::process::spawn_game(std::move(request), command));
        if (!started) throw std::runtime_error(zr_mc::to_string(started.error()));
        return std::move(*started);
    }

    // What a fresh start of the launcher finds: the note only.
    std::optional<RunningGame> note_and_adopt(const RunningGame& game, std::uint64_t start_shift = 0) {
        auto record = note_running_game(game, "a", (folder.path() / "game").string(), GameAccount{"acc", "Ali"});
        if (!record) throw std::runtime_error("the running game could not be noted");
        record->process_started += start_shift;
        if (!save_detached_games(folder.path(), {*record})) throw std::runtime_error("the note was not written");
        auto loaded = load_detached_games(folder.path());
        if (loaded.size() != 1) throw std::runtime_error("the note was not read back");
        return runtime.run(adopt_detached_game(loaded[0], 100ms));
    }
};

TEST(Adoption, AStillRunningGameIsFollowedAgainAndCanBeClosed) {
    Adoption adoption;
    auto game = adoption.start({"hang"});
    const auto pid = *game.pid;
    ASSERT_TRUE(zr_desktop::process_alive(pid));
    auto adopted = adoption.note_and_adopt(game);
    game = RunningGame{};
    ASSERT_TRUE(adopted);
    EXPECT_EQ(adopted->pid, pid);
    EXPECT_TRUE(adopted->output->window_shown());
    adopted->stop.fire();
    auto exit = adoption.runtime.run(zr_mc::launch::process::wait_for_exit(*adopted));
    EXPECT_TRUE(exit.killed);
    EXPECT_FALSE(exit.code);
    EXPECT_TRUE(exit.played_secs.has_value());
    EXPECT_FALSE(exit.diagnosis);
    EXPECT_FALSE(zr_desktop::process_alive(pid));
}

TEST(Adoption, AGameThatEndsByItselfIsSeenWithinACheck) {
    Adoption adoption;
    auto game = adoption.start({"sleep:1200", "exit:0"});
    auto adopted = adoption.note_and_adopt(game);
    ASSERT_TRUE(adopted);
    const auto before = std::chrono::steady_clock::now();
    auto exit = adoption.runtime.run(zr_mc::launch::process::wait_for_exit(*adopted));
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_LT(waited, 5s);
    EXPECT_FALSE(exit.killed);
    EXPECT_FALSE(exit.code);
    ASSERT_TRUE(exit.played_secs);
    // Its time counts from the moment of adoption, so it is no longer than the wait (a loaded
    // machine may start the JVM late, which lengthens both alike).
    EXPECT_LE(std::uint64_t{*exit.played_secs}, static_cast<std::uint64_t>(std::chrono::ceil<std::chrono::seconds>(waited).count()) + 1);
}

TEST(Adoption, AProcessWithAForeignStartTimeIsNeverAdoptedNorKilled) {
    Adoption adoption;
    auto game = adoption.start({"hang"});
    const auto pid = *game.pid;
    EXPECT_FALSE(adoption.note_and_adopt(game, 1));
    const auto started = zr_desktop::process_alive(pid);
    ASSERT_TRUE(started);
    EXPECT_FALSE(zr_desktop::kill_process(pid, *started + 1));
    EXPECT_TRUE(zr_desktop::process_alive(pid));
    game.stop.fire();
    adoption.runtime.run(zr_mc::launch::process::wait_for_exit(game));
}

TEST(PlaySessions, OverlappingRunsOfOneInstanceCountOnce) {
    using zr_mc::launch::sessions::Sessions;
    const auto at = [](int hour, int minute, int day = 0) {
        return std::chrono::system_clock::time_point(std::chrono::hours(24 * (20000 + day) + hour) +
                                                     std::chrono::minutes(minute));
    };
    const auto minutes = [](std::chrono::nanoseconds d) { return std::chrono::duration_cast<std::chrono::minutes>(d).count(); };
    Sessions sessions;
    EXPECT_EQ(minutes(sessions.record_session("a", at(10, 0), at(11, 0))), 60);
    EXPECT_EQ(minutes(sessions.record_session("a", at(10, 30), at(12, 0))), 60);
    EXPECT_EQ(minutes(sessions.record_session("a", at(10, 15), at(10, 45))), 0);
    EXPECT_EQ(minutes(sessions.record_session("b", at(10, 15), at(10, 45))), 30);
    EXPECT_EQ(minutes(sessions.record_session("a", at(13, 0), at(13, 0))), 0);
    EXPECT_EQ(minutes(sessions.record_session("a", at(13, 0), at(12, 0))), 0);
    // A day later the old spans are gone: a long run over their hours counts whole.
    EXPECT_EQ(minutes(sessions.record_session("a", at(12, 30, 1), at(12, 45, 1))), 15);
    EXPECT_EQ(minutes(sessions.record_session("a", at(9, 0, 1), at(12, 0, 1))), 180);

    EXPECT_EQ(minutes(zr_mc::launch::sessions::new_time(
                  at(10, 0), at(11, 0), {{at(10, 0), at(10, 20)}, {at(10, 10), at(10, 40)}, {at(10, 50), at(11, 10)}})),
              10);
}

}  // namespace

// The cleanup record's jobs and the automatic round's blocking steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "commands/cleanup/record.hpp"
#include "commands/cleanup/round.hpp"
#include "commands/cleanup/trash_summary.hpp"
#include "commands/data/jobs.hpp"
#include "state/app_state.hpp"
#include "telemetry/ledger.hpp"
#include "zr_mc/gamefiles/trash.hpp"
#include "zr_mc/instance/version_switch.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/log_capture.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace cleanup = zorvanta_launcher_lib::commands::cleanup;
namespace hk = zr_data::housekeeping;

TEST(CleanupRecordJobs, TheSwitchKeepsTheRestOfTheRecord) {
    zr_testkit::TempDir dir;
    ASSERT_EQ(cleanup::store_auto_setting(dir.path(), true).value(), true);
    EXPECT_EQ(hk::load_cleanup_state(dir.path()).value(), hk::CleanupState{});

    ASSERT_TRUE(cleanup::store_round_time(dir.path(), 1234));
    hk::CleanupState round;
    round.unused = {{"assets", 9}};
    ASSERT_TRUE(cleanup::store_unused(dir.path(), round));
    ASSERT_EQ(cleanup::store_auto_setting(dir.path(), false).value(), false);
    auto record = hk::load_cleanup_state(dir.path()).value();
    EXPECT_FALSE(record.auto_cleanup);
    EXPECT_EQ(record.last_round_ms, 1234);
    EXPECT_EQ(record.unused, round.unused);

    fs::remove(dir.path() / "cleanup-state.json");
    fs::create_directory(dir.path() / "cleanup-state.json");
    auto failed = cleanup::store_auto_setting(dir.path(), true);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, zr_mc::ErrorKind::Io);
    EXPECT_EQ(failed.error().path, dir.path() / "cleanup-state.json");
}

TEST(CleanupRecordJobs, LaunchesMarkTheirVersionAndManagedRuntimeWithoutLosingEachOther) {
    zr_testkit::TempDir dir;
    const auto managed = dir.path() / "runtimes/java-runtime-delta/linux/bin/java";
    zr_testkit::write_file(managed, "j");
    std::vector<std::thread> launches;
    for (int i = 0; i < 8; ++i)
        launches.emplace_back([&, i] {
            cleanup::mark_game_files_used_now(dir.path(), i == 0 ? managed : fs::path("/usr/bin/java"), dir.path(),
                                              "1.20." + std::to_string(i));
        });
    for (auto& launch : launches) launch.join();
    auto record = hk::load_cleanup_state(dir.path()).value();
    EXPECT_EQ(record.used.size(), 9u);  // eight versions and the one managed runtime
    EXPECT_TRUE(record.used.contains("runtime:java-runtime-delta"));
    EXPECT_TRUE(record.used.contains("version:1.20.7"));
}

TEST(CleanupRound, DueEvery20HoursOrWhenTheClockWentBack) {
    const std::int64_t hour = 3'600'000, now = 1'000 * hour;
    EXPECT_TRUE(cleanup::round_due(0, now));
    EXPECT_FALSE(cleanup::round_due(now - 19 * hour, now));
    EXPECT_TRUE(cleanup::round_due(now - 20 * hour, now));
    EXPECT_TRUE(cleanup::round_due(now - 21 * hour, now));
    EXPECT_TRUE(cleanup::round_due(now + hour, now));
    EXPECT_TRUE(cleanup::round_due(std::numeric_limits<std::int64_t>::min(), now));
}

struct RoundFolder {
    zr_testkit::TempDir dir;
    fs::path data = dir.path();
    void instance(const std::string& id, const std::string& version, const std::string& extra = "") {
        zr_testkit::write_file(data / "instances" / id / "instance.json",
                               R"({"id":")" + id + R"(","name":")" + id + R"(","mcVersion":")" + version +
                                   R"(","createdAt":"2025-03-01T18:04:05Z")" + extra + "}");
    }
    void old_version(const std::string& id) {
        zr_testkit::write_file(data / "versions" / id / (id + ".json"), R"({"id":")" + id + "\"}");
        zr_testkit::write_file(data / "versions" / id / (id + ".jar"), "jar");
    }
};

TEST(CleanupRound, GatheringWhatIsInUse) {
    RoundFolder folder;
    folder.instance("main", "1.20.1", R"(,"loader":{"kind":"fabric","version":"0.15.7"},"java":{"kind":"custom","path":"/opt/java/bin/java"})");
    auto use = cleanup::gather_game_file_use(folder.data);
    ASSERT_TRUE(use) << use.error();
    ASSERT_EQ(use->uses.size(), 1u);
    EXPECT_EQ(use->uses[0].version, "1.20.1");
    EXPECT_EQ(use->uses[0].loader_version, "0.15.7");
    EXPECT_EQ(use->java_paths, std::vector<fs::path>{"/opt/java/bin/java"});

    // A deleted instance in the trash keeps its version while it can come back.
    folder.instance("gone", "1.8.9");
    auto entry = zr_mc::gamefiles::trash::move_to_trash(folder.data / "trash", folder.data / "instances/gone",
                                                         zr_mc::gamefiles::trash::TrashKind::Instance, "gone", "gone");
    ASSERT_TRUE(entry);
    use = cleanup::gather_game_file_use(folder.data);
    ASSERT_TRUE(use) << use.error();
    ASSERT_EQ(use->uses.size(), 2u);
    EXPECT_EQ(use->uses[1].version, "1.8.9");

    // A parked version set and a trashed one keep their game versions.
    const auto parked = folder.data / "instances/main/minecraft/.zorvanta/versions";
    zr_testkit::write_file(parked / "1.19.4/mods/a.jar", "jar");
    zr_testkit::write_file(parked / "1.16.5/mods/b.jar", "jar");
    ASSERT_TRUE(zr_mc::gamefiles::trash::move_to_trash(folder.data / "trash", parked / "1.16.5",
                                                       zr_mc::gamefiles::trash::TrashKind::VersionSet, "main", "1.16.5"));
    use = cleanup::gather_game_file_use(folder.data);
    ASSERT_TRUE(use) << use.error();
    std::vector<std::string> versions;
    for (const auto& one : use->uses) versions.push_back(one.version);
    std::sort(versions.begin(), versions.end());
    EXPECT_EQ(versions, (std::vector<std::string>{"1.16.5", "1.19.4", "1.20.1", "1.8.9"}));
    fs::remove_all(parked);

    struct Case {
        const char* name;
        std::function<void()> damage;
        std::string error;
    };
    const Case cases[] = {
        {"a damaged instance", [&] { zr_testkit::write_file(folder.data / "instances/bad/instance.json", "{"); },
         "an instance could not be read; the game files wait"},
        {"a version switch under way",
         [&] { zr_testkit::write_file(folder.data / "instances/main/minecraft/.zorvanta/version-switch.json", "{}"); },
         "a version set could not be read; the game files wait"},
        {"parked sets that cannot be listed",
         [&] { zr_testkit::write_file(folder.data / "instances/main/minecraft/.zorvanta/versions", "not a folder"); },
         "a version set could not be read; the game files wait"},
        {"a damaged deleted instance", [&] { zr_testkit::write_file(entry->item_path(folder.data / "trash") / "instance.json", "{"); },
         "a deleted instance could not be read; the game files wait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        auto failed = cleanup::gather_game_file_use(folder.data);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error(), c.error);
        std::error_code ignored;
        fs::remove_all(folder.data / "instances/bad", ignored);
        fs::remove_all(folder.data / "instances/main/minecraft/.zorvanta", ignored);
    }
}

TEST(CleanupRound, AVersionSwitchUnderWayKeepsBothItsVersions) {
    namespace vs = zr_mc::instance::version_switch;
    auto versions_of = [](const cleanup::GameFileUse& use) {
        std::vector<std::string> versions;
        for (const auto& one : use.uses) versions.push_back(one.version);
        std::sort(versions.begin(), versions.end());
        return versions;
    };
    auto journal = [](const std::string& from, const std::string& to) {
        vs::SwitchJournal written;
        written.from = from;
        written.to = to;
        written.step = vs::SwitchStep::Restore;
        return vs::write_journal(written);
    };
    struct Case {
        const char* name;
        std::string journal;  // empty: none
        std::vector<std::string> versions;
        std::string error;
    };
    const Case cases[] = {
        {"no journal", "", {"1.20.1"}, ""},
        {"a switch from the instance's version", journal("1.20.1", "1.19.2"), {"1.19.2", "1.20.1", "1.20.1"}, ""},
        {"a switch naming two other versions", journal("1.18.2", "1.16.5"), {"1.16.5", "1.18.2", "1.20.1"}, ""},
        {"a blank version names nothing", journal("1.18.2", "  "), {"1.18.2", "1.20.1"}, ""},
        {"a version that is no folder name", journal("../1.18.2", "1.16.5"), {}, "a version set could not be read; the game files wait"},
        {"a journal that does not read", "{\"from\":", {}, "a version set could not be read; the game files wait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RoundFolder folder;
        folder.instance("main", "1.20.1");
        const auto game = folder.data / "instances/main/minecraft";
        const auto path = vs::journal_path(game);
        if (!c.journal.empty()) zr_testkit::write_file(path, c.journal);
        auto use = cleanup::gather_game_file_use(folder.data);
        if (c.error.empty()) {
            ASSERT_TRUE(use) << use.error();
            EXPECT_EQ(versions_of(*use), c.versions);
        } else {
            ASSERT_FALSE(use);
            EXPECT_EQ(use.error(), c.error);
        }
        // Only looked at: the switch finds its journal as it left it.
        if (!c.journal.empty()) {
            EXPECT_EQ(zr_testkit::read_file(path), c.journal);
        }
    }

    // A deleted instance keeps the versions of its own switch and parked sets while it can come back.
    RoundFolder folder;
    folder.instance("main", "1.20.1");
    folder.instance("gone", "1.8.9");
    zr_testkit::write_file(vs::journal_path(folder.data / "instances/gone/minecraft"), journal("1.8.9", "1.12.2"));
    zr_testkit::write_file(folder.data / "instances/gone/minecraft/.zorvanta/versions/1.7.10/mods/a.jar", "jar");
    auto entry = zr_mc::gamefiles::trash::move_to_trash(folder.data / "trash", folder.data / "instances/gone",
                                                         zr_mc::gamefiles::trash::TrashKind::Instance, "gone", "gone");
    ASSERT_TRUE(entry);
    auto use = cleanup::gather_game_file_use(folder.data);
    ASSERT_TRUE(use) << use.error();
    EXPECT_EQ(versions_of(*use), (std::vector<std::string>{"1.12.2", "1.20.1", "1.7.10", "1.8.9", "1.8.9"}));
    zr_testkit::write_file(vs::journal_path(entry->item_path(folder.data / "trash") / "minecraft"), "[");
    auto failed = cleanup::gather_game_file_use(folder.data);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "a deleted instance's set could not be read; the game files wait");
}

TEST(CleanupRound, TheGameFileStepFollowsTheSwitchAndKeepsItsHistory) {
    const auto later = std::chrono::system_clock::now() + std::chrono::hours(48);
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        RoundFolder folder;
        folder.old_version("1.8.9");
        hk::CleanupState record;
        record.auto_cleanup = on;
        record.last_round_ms = 5;
        record.unused = {{"version:1.8.9", 0}};
        zr_testkit::write_file(folder.data / "cleanup-state.json", record.serialize());
        cleanup::remove_unused_game_files_step(folder.data, {}, later, std::make_shared<std::atomic<bool>>(false));
        EXPECT_EQ(fs::exists(folder.data / "versions/1.8.9"), !on);
        auto after = hk::load_cleanup_state(folder.data).value();
        EXPECT_EQ(after.last_round_ms, 5);
        EXPECT_EQ(after.unused.size(), 1u);  // still what the last scan saw
    }

    // A stopped round removes nothing.
    RoundFolder stopped;
    stopped.old_version("1.8.9");
    hk::CleanupState record;
    record.unused = {{"version:1.8.9", 0}};
    zr_testkit::write_file(stopped.data / "cleanup-state.json", record.serialize());
    cleanup::remove_unused_game_files_step(stopped.data, {}, later, std::make_shared<std::atomic<bool>>(true));
    EXPECT_TRUE(fs::exists(stopped.data / "versions/1.8.9"));
}

TEST(CleanupRound, ARoundRunsWhenDueRemovesRipeGameFilesAndKeepsItsTime) {
    zr_testkit::TempDir temp;
    auto state = zorvanta_launcher_lib::state::AppState::create(temp.path() / "data", {"1", {}}).value();
    const auto data = state->data_dir();
    zr_testkit::TestRuntime rt;
    auto old_version = [&] {
        zr_testkit::write_file(data / "versions/1.8.9/1.8.9.json", R"({"id":"1.8.9"})");
        // Old enough for the store's one-day minimum age.
        auto when = fs::file_time_type::clock::now() - std::chrono::hours(72);
        for (const auto& path : {data / "versions/1.8.9/1.8.9.json", data / "versions/1.8.9", data / "versions"})
            fs::last_write_time(path, when);
    };
    auto write_record = [&](std::int64_t last_round) {
        hk::CleanupState record;
        record.last_round_ms = last_round;
        record.unused = {{"version:1.8.9", 1}};
        zr_testkit::write_file(data / "cleanup-state.json", record.serialize());
    };
    old_version();

    // A game running holds the round back: nothing removed, no time kept.
    write_record(0);
    {
        std::lock_guard lock(state->running_games_mutex);
        state->running_games.push_back({.instance_id = "main", .number = 1});
    }
    rt.run(cleanup::auto_round(state));
    EXPECT_TRUE(fs::exists(data / "versions/1.8.9"));
    EXPECT_EQ(hk::load_cleanup_state(data)->last_round_ms, 0);
    {
        std::lock_guard lock(state->running_games_mutex);
        state->running_games.clear();
    }

    // A round 19 hours after the last one does nothing.
    const auto before = cleanup::now_ms();
    write_record(before - 19 * 3'600'000);
    rt.run(cleanup::auto_round(state));
    EXPECT_TRUE(fs::exists(data / "versions/1.8.9"));

    // A due round removes the ripe version and keeps when it ran.
    write_record(before - 21 * 3'600'000);
    rt.run(cleanup::auto_round(state));
    EXPECT_FALSE(fs::exists(data / "versions/1.8.9"));
    auto after = hk::load_cleanup_state(data).value();
    EXPECT_GE(after.last_round_ms, before);
    EXPECT_TRUE(after.auto_cleanup);
}

// A state of its own in a temporary folder, with the round's waits made short.
struct RoundSetup {
    zr_testkit::TempDir temp;
    std::shared_ptr<zorvanta_launcher_lib::state::AppState> state =
        zorvanta_launcher_lib::state::AppState::create(temp.path() / "data", {"1", {}}).value();
    fs::path data = state->data_dir();
    zr_testkit::TestRuntime rt;
    cleanup::RoundTimes saved = cleanup::round_times();
    RoundSetup() {
        cleanup::round_times().owed = std::chrono::milliseconds(50);
        cleanup::round_times().watchdog = std::chrono::milliseconds(60'000);
    }
    ~RoundSetup() { cleanup::round_times() = saved; }
    void game(bool running) {
        std::lock_guard lock(state->running_games_mutex);
        if (running) state->running_games.push_back({.instance_id = "main", .number = 1});
        else state->running_games.clear();
    }
    void record(bool on, std::int64_t last_round) {
        hk::CleanupState record;
        record.auto_cleanup = on;
        record.last_round_ms = last_round;
        zr_testkit::write_file(data / "cleanup-state.json", record.serialize());
    }
    std::int64_t last_round() { return hk::load_cleanup_state(data)->last_round_ms; }
    // An unfinished download two days old and a trash slot without its entry file: what a tidy removes.
    void junk() {
        zr_testkit::write_file(data / "versions/1.21/1.21.jar.part", "12");
        zr_testkit::write_file(data / "trash/broken/item/x", "123");
        const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
        fs::last_write_time(data / "versions/1.21/1.21.jar.part", old);
        fs::last_write_time(data / "trash/broken", old);
    }
};

TEST(CleanupGate, ReasonsComeInTheirOrder) {
    RoundSetup s;
    EXPECT_EQ(cleanup::cleanup_block(*s.state), std::nullopt);
    auto data_job = zorvanta_launcher_lib::commands::data::data_jobs()->begin(zorvanta_launcher_lib::commands::data::DataJobKind::Move);
    ASSERT_TRUE(data_job);
    EXPECT_EQ(cleanup::cleanup_block(*s.state), cleanup::CleanupBlock::DataJob);
    auto install = s.state->content_jobs->begin("install");
    EXPECT_EQ(cleanup::cleanup_block(*s.state), cleanup::CleanupBlock::Busy);
    {
        std::lock_guard lock(s.state->preparing_launch_mutex);
        s.state->preparing_launch = zorvanta_launcher_lib::state::PreparingLaunch{{}, "l1"};
    }
    EXPECT_EQ(cleanup::cleanup_block(*s.state), cleanup::CleanupBlock::Preparing);
    s.game(true);
    EXPECT_EQ(cleanup::cleanup_block(*s.state), cleanup::CleanupBlock::GameRunning);

    // Each reason has its own refusal.
    struct Refusal {
        cleanup::CleanupBlock reason;
        const char* code;
        const char* details;
    };
    const Refusal refusals[] = {
        {cleanup::CleanupBlock::GameRunning, "TEMIZLIK-OYUN", "GameRunning"},
        {cleanup::CleanupBlock::Preparing, "TEMIZLIK-HAZIRLIK", "Preparing"},
        {cleanup::CleanupBlock::Busy, "TEMIZLIK-ISLEM", "Busy"},
        {cleanup::CleanupBlock::DataJob, "TEMIZLIK-VERI", "DataJob"},
    };
    for (const auto& refusal : refusals) {
        auto error = cleanup::block_error(refusal.reason);
        EXPECT_EQ(error.code, refusal.code);
        EXPECT_EQ(error.details, refusal.details);
        EXPECT_FALSE(error.message.empty());
    }
}

TEST(CleanupRound, ARefusedRoundIsOwedAndRunsOnceNothingBlocks) {
    RoundSetup s;
    s.record(true, 0);
    s.junk();
    auto log = zr_testkit::LogCapture::install("info");

    struct Refusal {
        const char* name;
        std::function<std::function<void()>()> block;  // answers how to lift it
    };
    const Refusal refusals[] = {
        {"a running game", [&]() -> std::function<void()> { s.game(true); return [&] { s.game(false); }; }},
        {"another data job", [&]() -> std::function<void()> {
             auto guard = std::make_shared<zorvanta_launcher_lib::commands::data::DataJobGuard>(
                 zorvanta_launcher_lib::commands::data::data_jobs()->begin(zorvanta_launcher_lib::commands::data::DataJobKind::Reset).value());
             return [guard]() mutable { guard.reset(); };
         }},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        auto lift = refusal.block();
        s.rt.run(cleanup::auto_round(s.state));
        EXPECT_TRUE(cleanup::round_owed());
        EXPECT_EQ(s.last_round(), 0);
        EXPECT_TRUE(fs::exists(s.data / "versions/1.21/1.21.jar.part"));
        // Still blocked: nothing is scheduled.
        cleanup::steer_round(s.state, s.rt.runtime->executor());
        EXPECT_FALSE(cleanup::owed_round_scheduled());
        lift();
    }
    EXPECT_TRUE(log->lines().empty());  // a refused round logs nothing

    // Nothing blocks: one owed round is scheduled however many times the status changes.
    cleanup::steer_round(s.state, s.rt.runtime->executor());
    cleanup::steer_round(s.state, s.rt.runtime->executor());
    EXPECT_TRUE(cleanup::owed_round_scheduled());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (s.last_round() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(s.last_round(), 0);
    EXPECT_FALSE(cleanup::round_owed());
    EXPECT_FALSE(cleanup::owed_round_scheduled());
    EXPECT_FALSE(fs::exists(s.data / "versions/1.21/1.21.jar.part"));
    EXPECT_FALSE(fs::exists(s.data / "trash/broken"));
    // The round's lock is free again once the round has ended (it stores its time first).
    const auto freed_by = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (zorvanta_launcher_lib::commands::data::data_jobs()->is_busy() && std::chrono::steady_clock::now() < freed_by)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(zorvanta_launcher_lib::commands::data::data_jobs()->is_busy());
}

TEST(CleanupRound, WithAutomaticCleanupOffARoundStillTidiesAndReports) {
    RoundSetup s;
    s.record(false, 0);
    s.junk();
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(72);
    zr_testkit::write_file(s.data / "versions/1.8.9/1.8.9.json", R"({"id":"1.8.9"})");
    for (const auto& path : {s.data / "versions/1.8.9/1.8.9.json", s.data / "versions/1.8.9"}) fs::last_write_time(path, old);
    // A skin history's leftover work file, two days old.
    zr_testkit::write_file(s.data / "skins/history/abcd.json.tmp", "{}");
    fs::last_write_time(s.data / "skins/history/abcd.json.tmp", old);

    auto log = zr_testkit::LogCapture::install("info");
    s.rt.run(cleanup::auto_round(s.state));
    EXPECT_FALSE(fs::exists(s.data / "versions/1.21/1.21.jar.part"));
    EXPECT_FALSE(fs::exists(s.data / "trash/broken"));
    EXPECT_TRUE(fs::exists(s.data / "versions/1.8.9"));  // game files stay while the switch is off
    EXPECT_FALSE(fs::exists(s.data / "skins/history/abcd.json.tmp"));
    EXPECT_GT(s.last_round(), 0);
    EXPECT_FALSE(hk::load_cleanup_state(s.data)->auto_cleanup);
    auto has = [&](std::string_view text) { return log->contains(text); };
    EXPECT_TRUE(has("tidied the data folder")) << ::testing::PrintToString(log->lines());
    EXPECT_TRUE(has("trash_items=1"));
    EXPECT_TRUE(has("junk_files=1"));
    EXPECT_TRUE(has("tidied the skin history"));
    EXPECT_FALSE(has("the game files wait"));
}

TEST(CleanupRound, AStoppedRoundTidiesLightlyAndTheWatchdogStopsIt) {
    RoundSetup s;
    // A start cache of an instance not played for long goes only in a full tidy.
    zr_testkit::write_file(s.data / "instances/main/instance.json",
                           R"({"id":"main","name":"main","mcVersion":"1.20.1","createdAt":"2025-03-01T18:04:05Z"})");
    zr_testkit::write_file(s.data / "versions/1.8.9/1.8.9.json", R"({"id":"1.8.9"})");
    auto inputs = s.rt.run(cleanup::leftover_inputs(s.state));
    hk::CleanupState record;
    record.unused = {{"version:1.8.9", 0}};
    zr_testkit::write_file(s.data / "cleanup-state.json", record.serialize());
    zr_testkit::write_file(s.data / "cache/aot/main.jsa", "1234");
    fs::last_write_time(s.data / "cache/aot/main.jsa", fs::file_time_type::clock::now() - std::chrono::hours(40 * 24));
    const auto later = std::chrono::system_clock::now() + std::chrono::hours(48);
    auto stopped = std::make_shared<std::atomic<bool>>(true);
    EXPECT_EQ(cleanup::tidy_and_remove(inputs.context, inputs.in_use, cleanup::GameFileUse{}, later, stopped), hk::TidyReport{});
    EXPECT_TRUE(fs::exists(s.data / "cache/aot/main.jsa"));
    EXPECT_TRUE(fs::exists(s.data / "versions/1.8.9"));  // the stopped round removes no game files
    auto clear = std::make_shared<std::atomic<bool>>(false);
    EXPECT_EQ(cleanup::tidy_and_remove(inputs.context, inputs.in_use, std::nullopt, later, clear), (hk::TidyReport{0, 0, 4, 1}));
    EXPECT_FALSE(fs::exists(s.data / "cache/aot/main.jsa"));
    EXPECT_TRUE(fs::exists(s.data / "versions/1.8.9"));  // no use to judge by: the game files wait

    // The watchdog stops the round after its time, unless it is cancelled first.
    auto token = std::make_shared<std::atomic<bool>>(false);
    s.rt.run(cleanup::round_watchdog(token, std::chrono::milliseconds(10)));
    EXPECT_TRUE(token->load());
    auto spared = std::make_shared<std::atomic<bool>>(false);
    auto watchdog = zr_rt::spawn(s.rt.runtime->executor(), cleanup::round_watchdog(spared, std::chrono::milliseconds(200)));
    watchdog.cancel();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(spared->load());
}

TEST(CleanupRound, TheDailyUsageReportWaitsForBothSwitches) {
    namespace telemetry = zorvanta_launcher_lib::telemetry;
    zr_testkit::TestRuntime runtime;
    struct Case {
        const char* name;
        bool open, choice, flag, sent;
    };
    const Case cases[] = {
        {"no ledger", false, true, true, false},
        {"the player said no", true, false, true, false},
        {"the operator console said no", true, true, false, false},
        {"both said yes", true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<telemetry::Ledger> ledger;
        if (c.open) {
            ledger = std::make_shared<telemetry::Ledger>();
            ledger->set_choice(c.choice);
            ledger->set_flag(c.flag);
        }
        auto capture = zr_testkit::LogCapture::install();
        EXPECT_EQ(telemetry::send_if_due(ledger, runtime.runtime->executor()), c.sent);
        for (int i = 0; i < 200 && c.sent && !capture->contains("no usage report is due"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(capture->contains("no usage report is due"), c.sent);
    }
}

TEST(TrashSummary, TimeTextsAndTheSizeCap) {
    struct Case {
        std::int64_t ms;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {1714566605000, "2024-05-01T12:30:05Z"},
        {1714566605250, "2024-05-01T12:30:05.25Z"},
        {1714566605007, "2024-05-01T12:30:05.007Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
        {253402300799999, "9999-12-31T23:59:59.999Z"},
        {253402300800000, std::nullopt},
        {std::numeric_limits<std::int64_t>::max(), std::nullopt},
        {std::numeric_limits<std::int64_t>::min(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(cleanup::time_text_ms(c.ms), c.text) << c.ms;

    const std::uint64_t gib = 1ull << 30;
    EXPECT_EQ(cleanup::trash_size_cap(40 * gib), 2147483648u);
    EXPECT_EQ(cleanup::trash_size_cap(100 * gib), 5368709120u);
    EXPECT_EQ(cleanup::trash_size_cap(500'000'000'000ull), 21474836480u);
    EXPECT_EQ(cleanup::trash_size_cap(std::nullopt), 10737418240u);
}

TEST(TrashSummary, ItemsLandInTheirListNewestFirstAndExpiredOnesAreLeftOut) {
    namespace trash = zr_mc::gamefiles::trash;
    const std::int64_t now = 1'800'000'000'000;
    auto entry = [](std::string id, trash::TrashKind kind, std::string instance, std::string name, std::int64_t at,
                    std::uint64_t size) {
        trash::TrashEntry out;
        out.id = std::move(id);
        out.kind = kind;
        out.instance_id = std::move(instance);
        out.name = name;
        out.file_name = std::move(name);
        out.deleted_at_ms = at;
        out.size = size;
        return out;
    };
    std::vector<trash::TrashEntry> entries{
        entry("set-live", trash::TrashKind::VersionSet, "main", "1.20.1", now - 10, 1),
        entry("set-of-deleted", trash::TrashKind::VersionSet, "gone", "1.8.9", now - 20, 2),
        entry("gone", trash::TrashKind::Instance, "gone", "Eski", now - 30, 4),
        entry("world", trash::TrashKind::World, "main", "World", now - 40, 8),
        entry("orphan-world", trash::TrashKind::World, "nowhere", "World", now - 40, 16),
        entry("modset", trash::TrashKind::ModSet, "main", "mods", now - 50, 32),
        entry("expired", trash::TrashKind::World, "main", "Old", now - cleanup::trash_keep_ms, 64),
        entry("just-kept", trash::TrashKind::Screenshot, "main", "a.png", now - cleanup::trash_keep_ms + 1, 128),
    };
    trash::TrashTotals totals{8, 255, now - cleanup::trash_keep_ms};
    auto view = cleanup::summarize_trash(totals, entries, {{"main", "Ana"}}, 7, now);
    EXPECT_EQ(view.items, 7u);
    EXPECT_EQ(view.bytes, 191u);
    EXPECT_EQ(view.cap_bytes, 7u);
    EXPECT_EQ(view.next_expiry_at, cleanup::time_text_ms(now));
    ASSERT_EQ(view.sets.size(), 1u);
    EXPECT_EQ(view.sets[0].instance_name, "Ana");
    ASSERT_EQ(view.instances.size(), 1u);
    EXPECT_EQ(view.instances[0].name, "Eski");
    std::vector<std::string> files;
    for (const auto& file : view.files)
        files.push_back(file.trash_id + ":" + file.instance_name.value_or("-") + ":" + (file.restorable ? "r" : "k"));
    EXPECT_EQ(files, (std::vector<std::string>{"set-of-deleted:Eski:k", "world:Ana:r", "orphan-world:-:k", "modset:Ana:k",
                                               "just-kept:Ana:r"}));
}

}  // namespace

// A version switch carried out from its journal, from whichever step it was cut short at.
#include "zr_mc/instance/version_switch.hpp"

#include <gtest/gtest.h>

#include <set>

#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace vs = zr_mc::instance::version_switch;

vs::SwitchJournal switch_journal(vs::SwitchStep step) {
    vs::SwitchJournal journal;
    journal.from = "1.20.1";
    journal.to = "1.21.4";
    journal.step = step;
    journal.parked_state = R"({"packId":"old","files":{}})";
    journal.active_state = R"({"packId":"new","files":{}})";
    journal.parked_info = R"({"minecraft":"1.20.1","sizeBytes":0})";
    journal.active_info = R"({"minecraft":"1.21.4","sizeBytes":0})";
    journal.context = R"({"loader":"fabric","loaderVersion":"0.16.0","packId":null,"packVersion":null})";
    journal.started_at = "2026-12-18T00:00:00Z";
    return journal;
}

TEST(VersionSwitchJournal, ReadsWritesAndRefusesAsItShould) {
    auto read = vs::parse_journal(
        R"({"from":"1.20.1","to":"1.21.4","step":{"restore":null},"firstVisit":true,)"
        R"("parkedInfo":{"minecraft":"1.20.1","sizeBytes":0},"activeInfo":{"minecraft":"1.21.4"},"startedAt":"2026-12-18T00:00:00Z"})");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->step, vs::SwitchStep::Restore);
    EXPECT_FALSE(read->prepared);
    EXPECT_FALSE(read->parked_state);
    EXPECT_TRUE(read->moved_aside.empty());
    EXPECT_EQ(read->context, "null");
    const auto written = vs::write_journal(*read);
    EXPECT_NE(written.find(R"("prepared": false)"), std::string::npos) << written;
    EXPECT_NE(written.find(R"("context": null)"), std::string::npos) << written;
    EXPECT_EQ(written.find("parkedState"), std::string::npos);
    EXPECT_EQ(vs::parse_journal(written), read);

    for (std::string_view bad : {
             R"({"from":"a","to":"b","step":"Park","firstVisit":false,"parkedInfo":{},"activeInfo":{},"startedAt":"t"})",
             R"({"from":"a","to":"b","step":"done","firstVisit":false,"parkedInfo":{},"activeInfo":{},"startedAt":"t"})",
             R"({"from":"a","to":"b","step":"park","firstVisit":false,"parkedInfo":{},"activeInfo":{}})",
             R"({"from":"a","to":"b","step":"park","firstVisit":false,"parkedInfo":null,"activeInfo":{},"startedAt":"t"})",
             R"({"from":"a","from":"a","to":"b","step":"park","firstVisit":false,"parkedInfo":{},"activeInfo":{},"startedAt":"t"})",
             R"({"step":"parked"})",
         })
        EXPECT_FALSE(vs::parse_journal(bad)) << bad;

    zr_testkit::TempDir dir;
    zr_testkit::write_file(vs::journal_path(dir.path()), R"({"step":"parked"})");
    auto aside = vs::read_journal(dir.path());
    ASSERT_TRUE(aside);
    EXPECT_FALSE(*aside);
    EXPECT_FALSE(fs::exists(vs::journal_path(dir.path())));
    bool kept = false;
    for (const auto& entry : fs::directory_iterator(dir.path() / ".zorvanta"))
        kept |= entry.path().filename().string().starts_with("version-switch.corrupt-");
    EXPECT_TRUE(kept);

    EXPECT_EQ(vs::version_dir(" 1.21.4 "), "1.21.4");
    EXPECT_EQ(vs::version_dir("a/b c"), "a_b_c");
    EXPECT_EQ(vs::version_dir(".."), "_2e2e");
    EXPECT_EQ(vs::version_dir("COM1"), "_434f4d31");
}

TEST(VersionSwitchJournal, ASwitchCutShortAtAnyStepEndsTheSame) {
    enum class Done { Nothing, HalfParked, Parked, Restored, States };
    struct Case {
        const char* name;
        vs::SwitchStep step;
        Done done;
    };
    const Case cases[] = {
        {"at park", vs::SwitchStep::Park, Done::Nothing},
        {"during park", vs::SwitchStep::Park, Done::HalfParked},
        {"at restore", vs::SwitchStep::Restore, Done::Parked},
        {"at states", vs::SwitchStep::States, Done::Restored},
        {"during states", vs::SwitchStep::States, Done::States},
        {"at finalize", vs::SwitchStep::Finalize, Done::States},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zr_testkit::TempDir dir;
        const auto game = dir.path();
        const auto parked = vs::versions_dir(game, "1.20.1");
        const auto target = vs::versions_dir(game, "1.21.4");
        zr_testkit::write_file(game / "mods" / "a.jar", "aaaa");
        zr_testkit::write_file(game / "config" / "c.txt", "cc");
        zr_testkit::write_file(target / "mods" / "b.jar", "b");
        zr_testkit::write_file(target / "pack-state.json", "{}");
        zr_testkit::write_file(target / "set.json", R"({"minecraft":"1.21.4"})");
        if (c.done >= Done::HalfParked) {
            fs::create_directories(parked);
            fs::rename(game / "mods", parked / "mods");
        }
        if (c.done >= Done::Parked) fs::rename(game / "config", parked / "config");
        if (c.done >= Done::Restored) fs::rename(target / "mods", game / "mods");
        if (c.done >= Done::States) {
            zr_testkit::write_file(parked / "pack-state.json", R"({"packId":"old"})");
            fs::remove(target / "pack-state.json");
            fs::remove(target / "set.json");
            fs::remove(target);
        }
        auto journal = switch_journal(c.step);
        ASSERT_TRUE(vs::save_journal(game, journal));

        auto ran = vs::run_switch(game, journal);
        ASSERT_TRUE(ran) << zr_mc::to_string(ran.error());
        EXPECT_EQ(ran->step, vs::SwitchStep::Finalize);
        EXPECT_TRUE(ran->moved_aside.empty());
        EXPECT_EQ(zr_testkit::read_file(game / "mods" / "b.jar"), "b");
        EXPECT_FALSE(fs::exists(game / "mods" / "a.jar"));
        EXPECT_FALSE(fs::exists(game / "config"));  // the target had none, and this is no first visit
        EXPECT_EQ(zr_testkit::read_file(parked / "mods" / "a.jar"), "aaaa");
        EXPECT_EQ(zr_testkit::read_file(parked / "config" / "c.txt"), "cc");
        if (c.step != vs::SwitchStep::Finalize) {
            EXPECT_NE(zr_testkit::read_file(parked / "pack-state.json").find(R"("packId": "old")"), std::string::npos);
            EXPECT_NE(zr_testkit::read_file(parked / "set.json").find(R"("sizeBytes": 6)"), std::string::npos);
            EXPECT_NE(zr_testkit::read_file(game / ".zorvanta" / "pack-state.json").find(R"("packId": "new")"),
                      std::string::npos);
            EXPECT_NE(zr_testkit::read_file(game / ".zorvanta" / "set.json").find("1.21.4"), std::string::npos);
            EXPECT_EQ(zr_testkit::read_file(parked / "mod-sets.json"), "{}");
        }
        EXPECT_FALSE(fs::exists(target));
        auto kept = vs::read_journal(game);
        ASSERT_TRUE(kept && *kept);
        EXPECT_EQ((*kept)->step, vs::SwitchStep::Finalize);
    }
}

TEST(VersionSwitchJournal, WhatIsInTheWayIsMovedAsideAndAFirstVisitCopiesTheConfiguration) {
    zr_testkit::TempDir dir;
    const auto game = dir.path();
    const auto parked = vs::versions_dir(game, "1.20.1");
    const auto target = vs::versions_dir(game, "1.21.4");
    zr_testkit::write_file(game / "config" / "c.txt", "cc");
    zr_testkit::write_file(parked / "mods" / "old.jar", "o");  // parked already: the active mods came back meanwhile
    zr_testkit::write_file(game / "mods" / "a.jar", "a");
    zr_testkit::write_file(target / "mods" / "b.jar", "b");
    auto journal = switch_journal(vs::SwitchStep::Park);
    journal.first_visit = true;
    auto ran = vs::run_switch(game, journal);
    ASSERT_TRUE(ran) << zr_mc::to_string(ran.error());
    // Both mods folders existed: park left both, and the restore moved the active one aside.
    ASSERT_EQ(ran->moved_aside.size(), 1u);
    EXPECT_TRUE(ran->moved_aside[0].starts_with(".zorvanta/versions/1.20.1/mods.aside-")) << ran->moved_aside[0];
    EXPECT_EQ(zr_testkit::read_file(game / ran->moved_aside[0] / "a.jar"), "a");
    EXPECT_EQ(zr_testkit::read_file(game / "mods" / "b.jar"), "b");
    EXPECT_EQ(zr_testkit::read_file(game / "config" / "c.txt"), "cc");  // copied on the first visit
    EXPECT_EQ(zr_testkit::read_file(parked / "config" / "c.txt"), "cc");

    // The add-on indexes change places once, however often the finish runs.
    const auto instance = dir.path() / "instance";
    zr_testkit::write_file(instance / ".launcher" / "addons.json", "from");
    zr_testkit::write_file(instance / ".launcher" / "sets" / "1.21.4.addons.json", "to");
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(vs::swap_addon_indexes(instance, *ran));
    EXPECT_EQ(zr_testkit::read_file(instance / ".launcher" / "addons.json"), "to");
    EXPECT_EQ(zr_testkit::read_file(instance / ".launcher" / "sets" / "1.20.1.addons.json"), "from");
    EXPECT_FALSE(fs::exists(instance / ".launcher" / "sets" / "1.21.4.addons.json"));
}

}  // namespace

namespace {

TEST(VersionSetRecord, ReadsWithDefaultsAndWritesOnlyWhatItHolds) {
    auto empty = vs::parse_set_info("{}");
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_EQ(*empty, vs::SetInfo{});
    EXPECT_EQ(vs::write_set_info(*empty), "{\n  \"minecraft\": \"\",\n  \"sizeBytes\": 0\n}");

    auto full = vs::parse_set_info(
        R"({"seeded":false,"loader":"","sizeBytes":12,"parkedAt":null,"lastPlayedAt":"2025-03-01T21:04:05.250+03:00",)"
        R"("minecraft":"1.20.1","loaderVersion":"0.16.0","packId":"zorvanta","other":[1,{"x":null}]})");
    ASSERT_TRUE(full) << full.error();
    EXPECT_FALSE(full->parked_at);
    EXPECT_EQ(vs::write_set_info(*full),
              "{\n  \"minecraft\": \"1.20.1\",\n  \"loaderVersion\": \"0.16.0\",\n  \"packId\": \"zorvanta\",\n"
              "  \"lastPlayedAt\": \"2025-03-01T18:04:05.25Z\",\n  \"sizeBytes\": 12\n}");
    EXPECT_EQ(vs::parse_set_info(vs::write_set_info(*full)), full);

    for (std::string_view bad : {R"({"minecraft":null})", R"({"minecraft":"a","minecraft":"a"})", R"({"sizeBytes":-1})",
                                 R"({"seeded":"yes"})", R"({"lastPlayedAt":"yesterday"})", "[]", R"({} x)"})
        EXPECT_FALSE(vs::parse_set_info(bad)) << bad;
}

TEST(VersionSetRecord, ParkedSetsAreTheirRecordsOrTheirFolders) {
    zr_testkit::TempDir dir;
    const auto game = dir.path();
    ASSERT_TRUE(vs::write_set_record(vs::versions_dir(game, "1.20.1") / "set.json",
                                     vs::SetInfo{.minecraft = "1.20.1", .size_bytes = 7, .seeded = true}));
    zr_testkit::write_file(vs::versions_dir(game, "1.19.2") / "config" / "c.txt", "c");
    zr_testkit::write_file(vs::versions_dir(game, "1.18") / "set.json", "{broken");
    zr_testkit::write_file(vs::versions_dir(game, "1.18") / "mods" / "a.jar", "a");
    fs::create_directories(vs::versions_dir(game, "1.17"));  // nothing in it: no set

    auto seeded = vs::parked_set_for_version(game, "1.20.1");
    ASSERT_TRUE(seeded && *seeded);
    EXPECT_TRUE((*seeded)->seeded);
    EXPECT_EQ((*seeded)->size_bytes, 7u);
    auto bare = vs::parked_set_for_version(game, "1.19.2");
    ASSERT_TRUE(bare && *bare);
    EXPECT_EQ(**bare, vs::SetInfo{.minecraft = "1.19.2"});
    auto none = vs::parked_set_for_version(game, "1.17");
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);

    auto scanned = vs::scan_parked_sets(game);
    ASSERT_TRUE(scanned);
    std::set<std::string> names;
    for (const auto& set : *scanned) names.insert(set.minecraft);
    EXPECT_EQ(names, (std::set<std::string>{"1.20.1", "1.19.2", "1.18"}));
    EXPECT_TRUE(vs::scan_parked_sets(game / "elsewhere").value().empty());
}

struct SwitchFixture {
    zr_testkit::TempDir dir;
    fs::path game = dir.path();

    vs::SwitchStart start(std::string from, std::string to) const {
        vs::SwitchStart start;
        start.from = std::move(from);
        start.to = std::move(to);
        start.leaving = {.loader = "fabric", .loader_version = "0.15.7", .pack_id = "zorvanta"};
        start.arriving = {.loader = "fabric", .loader_version = "0.16.0", .pack_id = "zorvanta"};
        start.context = R"({"loader":"fabric","loaderVersion":"0.16.0","packId":"zorvanta","packVersion":null})";
        start.now = zr_mc::instance::Instant{1'800'000'000, 0};
        return start;
    }
};

TEST(VersionSwitchStart, RefusesWhatCannotStartAndChangesNothing) {
    struct Case {
        const char* from;
        const char* to;
        bool pending;
        std::string refusal;
    };
    const Case cases[] = {
        {"1.20.1", "1.21.4", true, "the version switch from 1.19 to 1.20 is not finished"},
        {"1.20.1", "  ", false, "a version switch needs both versions"},
        {" ", "1.21.4", false, "a version switch needs both versions"},
        {" 1.20.1 ", "1.20.1\t", false, "1.20.1 is already the active version"},
        {"1.21 pre 1", "1.21_pre_1", false, "1.21 pre 1 is already the active version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        SwitchFixture fixture;
        zr_testkit::write_file(fixture.game / "mods" / "a.jar", "a");
        zr_testkit::write_file(vs::versions_dir(fixture.game, c.from) / "mods" / "left.jar", "l");
        if (c.pending) {
            auto journal = switch_journal(vs::SwitchStep::Restore);
            journal.from = "1.19";
            journal.to = "1.20";
            ASSERT_TRUE(vs::save_journal(fixture.game, journal));
        }
        auto refused = vs::begin_switch(fixture.game, fixture.start(c.from, c.to));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, zr_mc::ErrorKind::InvalidData);
        EXPECT_EQ(refused.error().text, c.refusal);
        EXPECT_TRUE(fs::exists(vs::versions_dir(fixture.game, c.from) / "mods" / "left.jar"));
        EXPECT_TRUE(fs::exists(fixture.game / "mods" / "a.jar"));
        EXPECT_EQ(fs::exists(vs::journal_path(fixture.game)), c.pending);
    }
}

TEST(VersionSwitchStart, FillsTheJournalFromTheSetsOnBothSides) {
    enum class Target { None, Parked, Seeded };
    struct Case {
        const char* name;
        Target target;
        bool first_visit;
        bool prepared;
    };
    const Case cases[] = {
        {"first visit", Target::None, true, false},
        {"parked set", Target::Parked, false, false},
        {"seeded set", Target::Seeded, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SwitchFixture fixture;
        const auto& game = fixture.game;
        const auto parked = vs::versions_dir(game, "1.20.1");
        const auto target = vs::versions_dir(game, "1.21.4");
        zr_testkit::write_file(game / "mods" / "a.jar", "aaaa");
        zr_testkit::write_file(game / "config" / "c.txt", "cc");
        zr_testkit::write_file(parked / "mods" / "left.jar", "l");  // an earlier switch's leftovers
        zr_testkit::write_file(game / ".zorvanta" / "pack-state.json",
                               R"({"packId":"zorvanta","versionId":"7","minecraft":"1.20.1","files":{"mods/p.jar":{}},)"
                               R"("groups":{"g":true},"items":{"sodium":false},"itemMods":{"x":["y"]}})");
        zr_testkit::write_file(game / ".zorvanta" / "mod-sets.json", R"({"sets":{}})");
        zr_testkit::write_file(game / ".zorvanta" / "set.json", R"({"minecraft":"1.20.1","lastPlayedAt":"2025-01-01T00:00:00Z"})");
        if (c.target != Target::None) {
            zr_testkit::write_file(target / "mods" / "b.jar", "b");
            zr_testkit::write_file(target / "config" / "t.txt", "t");
            ASSERT_TRUE(vs::write_set_record(
                target / "set.json",
                vs::SetInfo{.minecraft = "1.21.4",
                            .last_played_at = zr_mc::instance::Instant{1'700'000'000, 0},
                            .parked_at = zr_mc::instance::Instant{1'700'000'100, 0},
                            .size_bytes = 1,
                            .seeded = c.target == Target::Seeded}));
        }
        if (c.target == Target::Parked) zr_testkit::write_file(target / "pack-state.json", R"({"packId":"kept","files":{}})");

        auto journal = vs::begin_switch(game, fixture.start("1.20.1 ", "1.21.4"));
        ASSERT_TRUE(journal) << zr_mc::to_string(journal.error());
        EXPECT_EQ(journal->from, "1.20.1");
        EXPECT_EQ(journal->step, vs::SwitchStep::Park);
        EXPECT_EQ(journal->first_visit, c.first_visit);
        EXPECT_EQ(journal->prepared, c.prepared);
        ASSERT_EQ(journal->moved_aside, std::vector<std::string>{".zorvanta/versions/1.20.1/mods.aside-1800000000"});
        EXPECT_EQ(zr_testkit::read_file(game / journal->moved_aside[0] / "left.jar"), "l");
        EXPECT_EQ(journal->started_at, "2027-01-15T08:00:00Z");
        EXPECT_EQ(vs::parse_set_info(journal->parked_info),
                  (vs::SetInfo{.minecraft = "1.20.1", .loader = "fabric", .loader_version = "0.15.7", .pack_id = "zorvanta",
                               .last_played_at = zr_mc::instance::parse_timestamp("2025-01-01T00:00:00Z"),
                               .parked_at = zr_mc::instance::Instant{1'800'000'000, 0}}));
        auto arriving = vs::parse_set_info(journal->active_info);
        ASSERT_TRUE(arriving);
        EXPECT_EQ(arriving->loader_version, "0.16.0");
        EXPECT_FALSE(arriving->parked_at);
        EXPECT_EQ(arriving->last_played_at.has_value(), c.target == Target::Parked);
        EXPECT_NE(journal->parked_state->find(R"("versionId":"7")"), std::string::npos);
        if (c.target == Target::Parked) {
            EXPECT_EQ(journal->active_state, R"({"packId":"kept","files":{}})");
        } else {
            // The choices come along; nothing of the pack is installed for the new version yet.
            EXPECT_EQ(journal->active_state,
                      R"({"packId":"zorvanta","versionId":"","files":{},"groups":{"g":true},"items":{"sodium":false}})");
        }
        EXPECT_EQ(vs::read_journal(game).value(), std::optional<vs::SwitchJournal>(*journal));
        // The preview works out the same arriving state before any journal exists.
        EXPECT_EQ(vs::arriving_pack_state(game, " 1.21.4", journal->first_visit).value(), journal->active_state);
        if (c.target == Target::None) {
            EXPECT_FALSE(vs::arriving_pack_state(game, "1.21.4", false).value());
        }

        // Carried to its end, the parked set holds what was active and the target came back.
        auto ran = vs::run_switch(game, *journal);
        ASSERT_TRUE(ran) << zr_mc::to_string(ran.error());
        EXPECT_EQ(zr_testkit::read_file(parked / "mods" / "a.jar"), "aaaa");
        EXPECT_EQ(fs::exists(game / "mods" / "b.jar"), c.target != Target::None);
        EXPECT_EQ(zr_testkit::read_file(game / "config" / (c.target == Target::Parked ? "t.txt" : "c.txt")),
                  c.target == Target::Parked ? "t" : "cc");
        auto record = vs::read_set_file(parked / "set.json");
        ASSERT_TRUE(record && *record);
        EXPECT_EQ((*record)->size_bytes, 6u);
        EXPECT_EQ((*record)->parked_at, (zr_mc::instance::Instant{1'800'000'000, 0}));
    }
}

TEST(VersionSwitchStart, CountsWhatASwitchMovesAndWhichModsAreThePlayersOwn) {
    SwitchFixture fixture;
    const auto& game = fixture.game;
    zr_testkit::write_file(game / "mods" / "own.jar", "12345");
    zr_testkit::write_file(game / "mods" / "off.JAR.disabled", "1");
    zr_testkit::write_file(game / "mods" / "pack.jar", "1");
    zr_testkit::write_file(game / "mods" / "set.jar.disabled", "1");
    zr_testkit::write_file(game / "mods" / "zorvanta-overlay-1.jar", "1");
    zr_testkit::write_file(game / "mods" / "notes.txt", "1");
    zr_testkit::write_file(game / "config" / "c.txt", "12");
    zr_testkit::write_file(game / ".zorvanta" / "pack-state.json", R"({"packId":"p","files":{"mods/pack.jar":{"sha1":"ab"}}})");
    zr_testkit::write_file(game / ".zorvanta" / "mod-sets.json",
                           R"({"sets":{"pvp":{"name":"PvP","purpose":"pvp","state":{"packId":"pvp","files":{"mods/set.jar":{"sha1":"ab"}}},)"
                           R"("addedAt":"2025-01-01T00:00:00Z"}}})");
    zr_testkit::write_file(game / ".zorvanta" / "overlay-mod.json", R"({"jars":["zorvanta-overlay-1.jar"]})");
    zr_testkit::write_file(vs::versions_dir(game, "1.21.4") / "mods" / "b.jar", "b");
    zr_testkit::write_file(vs::versions_dir(game, "1.21.4") / "set.json",
                           R"({"minecraft":"1.21.4","lastPlayedAt":"2025-02-02T00:00:00Z"})");

    auto counts = vs::count_switch(game, " 1.21.4");
    ASSERT_TRUE(counts) << zr_mc::to_string(counts.error());
    EXPECT_FALSE(counts->first_visit);
    EXPECT_EQ(counts->parked_mods, 5u);
    EXPECT_EQ(counts->parked_bytes, 12u);  // notes.txt too: the folder moves whole
    EXPECT_TRUE(counts->has_config);
    EXPECT_EQ(counts->restored_mods, 1u);
    EXPECT_EQ(counts->restored_last_played_at, zr_mc::instance::parse_timestamp("2025-02-02T00:00:00Z"));
    EXPECT_EQ(counts->own_mods, 2u);

    auto fresh = vs::count_switch(game, "1.12.2");
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->first_visit);
    EXPECT_EQ(fresh->restored_mods, 0u);
    EXPECT_FALSE(fresh->restored_last_played_at);
}

}  // namespace

// A version switch carried out from its journal, from whichever step it was cut short at.
#include "zr_mc/instance/version_switch.hpp"

#include <gtest/gtest.h>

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

// Settling an interrupted version switch: nothing to do without a journal, and one switch at a
// time under the process-wide lock.
#include "commands/versions/switch.hpp"

#include <atomic>
#include <chrono>
#include <thread>

#include "state/app_state.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.versions.hpp"
#include "zr_api/types/zr_mc.loaders.hpp"
#include "zr_mc/instance/store.hpp"
#include "support.hpp"
#include "zr_testkit/log_capture.hpp"
#include "zr_testkit/runtime.hpp"

namespace {

using namespace zorvanta_launcher_lib;
using namespace zorvanta_launcher_lib::testing;
namespace versions = zorvanta_launcher_lib::commands::versions;
using namespace std::chrono_literals;

class VersionSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        auto built = state::AppState::create(dir_.path() / "data", {"1", {}});
        ASSERT_TRUE(built) << built.error();
        state_ = *built;
        instance_.id = "main";
        journal_ = versions::switch_journal_path(state_->data_dir() / "instances" / "main" / "minecraft");
    }

    TempDir dir_;
    zr_testkit::TestRuntime rt_;
    std::shared_ptr<state::AppState> state_;
    zr_mc::instance::Instance instance_;
    std::filesystem::path journal_;
};

TEST_F(VersionSwitch, WithoutAJournalItSucceedsAtOnceEvenWhileASwitchRuns) {
    auto held = versions::switch_lock()->try_lock();
    ASSERT_TRUE(held);
    EXPECT_TRUE(rt_.run(versions::finish_interrupted_switch(state_, instance_)));

    instance_.id = "../x";
    auto unsafe = rt_.run(versions::finish_interrupted_switch(state_, instance_));
    ASSERT_FALSE(unsafe);
    EXPECT_NE(unsafe.error().details.find("unsafe path component"), std::string::npos) << unsafe.error().details;
}

TEST_F(VersionSwitch, AJournalWaitsForTheLockAndIsLookedAtAgainUnderIt) {
    write_file(journal_, R"({"step":"parked"})");
    auto held = versions::switch_lock()->try_lock();
    ASSERT_TRUE(held);
    std::atomic<bool> done{false};
    std::expected<void, error::CmdError> outcome;
    std::thread waiting([&] {
        outcome = rt_.run(versions::finish_interrupted_switch(state_, instance_));
        done = true;
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(done);
    // The switch that held the lock finished and removed its journal.
    std::filesystem::remove(journal_);
    held.reset();
    waiting.join();
    EXPECT_TRUE(outcome);

    // A journal that does not read is set aside: no switch is in progress any more.
    write_file(journal_, R"({"step":"parked"})");
    auto aside = rt_.run(versions::finish_interrupted_switch(state_, instance_));
    EXPECT_TRUE(aside);
    EXPECT_FALSE(std::filesystem::exists(journal_));
}

TEST_F(VersionSwitch, AtStartEveryInstanceWithAJournalIsSettledInTurn) {
    const auto instances = state_->data_dir() / "instances";
    for (const char* id : {"a", "b", "c"})
        write_file(instances / id / "instance.json", std::string(R"({"id":")") + id +
                                                         R"(","name":"x","mcVersion":"1.20.1","createdAt":"2025-03-01T18:04:05Z"})");
    // "a" was cut short after parking its set, "c" before it began.
    const std::string journal_tail =
        R"(","firstVisit":false,"activeState":{"packId":"yeni","files":{}},"parkedInfo":{"minecraft":"1.20.1","sizeBytes":0},)"
        R"("activeInfo":{"minecraft":"1.21.4"},"context":{"loader":"fabric","loaderVersion":"0.16.0","packId":null},)"
        R"("startedAt":"2026-12-18T00:00:00Z"})";
    write_file(instances / "a" / "minecraft/.zorvanta/versions/1.20.1/mods/old.jar", "o");
    write_file(instances / "a" / "minecraft/.zorvanta/versions/1.21.4/mods/new.jar", "n");
    write_file(instances / "a" / ".launcher/addons.json", "index of 1.20.1");
    write_file(versions::switch_journal_path(instances / "a" / "minecraft"),
               R"({"from":"1.20.1","to":"1.21.4","step":"restore)" + journal_tail);
    write_file(instances / "c" / "minecraft/mods/old.jar", "o");
    write_file(versions::switch_journal_path(instances / "c" / "minecraft"),
               R"({"from":"1.20.1","to":"1.21.4","step":"park)" + journal_tail);
    auto capture = zr_testkit::LogCapture::install();
    rt_.run(versions::finish_pending_switch(state_));
    std::vector<std::string> tried;
    for (const auto& line : capture->lines())
        if (line.find("finishing an interrupted version switch") != std::string::npos) tried.push_back(line);
    ASSERT_EQ(tried.size(), 2u);
    EXPECT_NE(tried[0].find("instance=a"), std::string::npos) << tried[0];
    EXPECT_NE(tried[1].find("instance=c"), std::string::npos) << tried[1];
    EXPECT_FALSE(capture->contains("could not finish a version switch"));
    for (const char* id : {"a", "c"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(std::filesystem::exists(versions::switch_journal_path(instances / id / "minecraft")));
        auto record = zr_mc::instance::store::load_instance_blocking(instances, id);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->mc_version, "1.21.4");
        EXPECT_EQ(record->loader.kind, zr_mc::loaders::LoaderKind::Fabric);
        EXPECT_EQ(record->loader.version, "0.16.0");
        EXPECT_TRUE(std::filesystem::exists(instances / id / "minecraft/.zorvanta/versions/1.20.1/mods/old.jar"));
    }
    EXPECT_EQ(read_file(instances / "a" / "minecraft/mods/new.jar"), "n");
    EXPECT_EQ(read_file(instances / "a" / ".launcher/sets/1.20.1.addons.json"), "index of 1.20.1");
    EXPECT_FALSE(std::filesystem::exists(instances / "a" / ".launcher/addons.json"));
    EXPECT_FALSE(std::filesystem::exists(instances / "b" / "minecraft/.zorvanta"));
}

TEST(VersionSwitchViews, EveryKeyIsWrittenAndEmptyOnesAreNull) {
    zorvanta_launcher_lib::commands::versions::SwitchPreviewView preview;
    preview.from = "1.20.1";
    preview.to = "1.21.4";
    preview.first_visit = true;
    preview.parked_bytes = 5'000'000'000;
    EXPECT_EQ(zorvanta_launcher_lib::commands::versions::to_json_text(preview),
              R"({"from":"1.20.1","to":"1.21.4","firstVisit":true,"parkedMods":0,"parkedBytes":5000000000,"hasConfig":false,)"
              R"("restoredMods":0,"restoredLastPlayedAt":null,"downloadFiles":0,"downloadBytes":0,"carriedChoices":0,)"
              R"("newItems":0,"ownMods":0,"gameDownload":false,"loader":"vanilla","loaderVersion":null,"trashedSet":null})");
    zorvanta_launcher_lib::commands::versions::VersionOptionsView options;
    options.current = "1.20.1";
    options.loader = zr_mc::loaders::LoaderKind::NeoForge;
    options.partial = true;
    EXPECT_EQ(zorvanta_launcher_lib::commands::versions::to_json_text(options),
              R"({"current":"1.20.1","managed":false,"loader":"neoForge","options":[],"partial":true,"gameRunning":false})");
    using zorvanta_launcher_lib::commands::versions::MigrationStatus;
    EXPECT_EQ(zorvanta_launcher_lib::commands::versions::to_word(MigrationStatus::AlreadyThere), "alreadyThere");
    EXPECT_EQ(zorvanta_launcher_lib::commands::versions::to_word(MigrationStatus::NoVersion), "noVersion");
}

}  // namespace

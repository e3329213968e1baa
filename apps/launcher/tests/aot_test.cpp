// Ahead-of-time caches in the application: the creation run with a stand-in Java, what an
// ended game does to its cache, and when a run may start. The key and the plan are tested
// with the game library.
#include "aot/aot.hpp"
#include "state/app_state.hpp"
#include "support.hpp"
#include "zr_rt/runtime.hpp"

#include <sys/stat.h>
#include <thread>

namespace {

using namespace zorvanta_launcher_lib;
using zorvanta_launcher_lib::testing::TempDir;
using zr_mc::launch::aot::PlanKind;
namespace model = zr_mc::launch::aot;
namespace fs = std::filesystem;

// A Fabric start on Java 25 is planned, and its training records the command's own JVM
// arguments, never the wrapper's or the game's.
TEST(AotStart, PlanAndTrainingFilesFromTheCommand) {
    TempDir temp;
    auto jar = temp.path() / "versions" / "1.21" / "1.21.jar";
    auto java_home = temp.path() / "jdk";
    zr_testkit::write_file(jar, "jar");
    zr_testkit::write_file(java_home / "release", "JAVA_VERSION=\"25\"");
    zr_mc::launch::command::GameCommand command;
    command.program = (java_home / "bin" / "java").string();
    command.args = {"-Xms1024M", "-Xmx4096M", "-Dzorvanta.overlay.port=1", "-cp", jar.string(),
                    std::string(model::fabric_main_class), "--accessToken", "secret-token"};
    command.main_class_index = 5;
    auto folder = temp.path() / "cache" / "aot";
    EXPECT_FALSE(aot::plan_launch(21, java_home, command, jar, "My Pack", folder).has_value()) << "Java 21";
    auto plan = aot::plan_launch(25, java_home, command, jar, "My Pack", folder);
    ASSERT_TRUE(plan.has_value());
    if (aot::available_space(folder).value_or(0) <= 2'147'483'647ull)
        GTEST_SKIP() << "too little room here for a training start";
    ASSERT_EQ(plan->plan.kind, PlanKind::Train);
    ASSERT_TRUE(aot::prepare_aot_training(*plan, command.program, command));
    EXPECT_EQ(zr_testkit::read_file(model::aot_file_path(folder, "My Pack", plan->key, "args")),
              "\"-Xmx4096M\"\n\"-cp\"\n\"" + jar.string() + "\"\n");
    EXPECT_EQ(zr_testkit::read_file(model::aot_file_path(folder, "My Pack", plan->key, "tries")), "1");
}

struct Creation : ::testing::Test {
    aot::TrustedJava trust_all = [](const fs::path&) { return true; };
    TempDir folder;
    std::shared_ptr<zr_rt::Runtime> runtime = zr_rt::Runtime::create({}).value();
    ~Creation() override { runtime->shutdown(); }

    // A trained setup whose Java is a script with the given body ($3 is -XX:AOTCache=<part>).
    void trained(const std::string& setup, const std::string& body) {
        auto key = std::string("0123456789abcdef");
        auto java = folder.path() / (setup + "-java");
        zr_testkit::write_file(java, "#!/bin/sh\npart=\"${3#-XX:AOTCache=}\"\n" + body + "\n");
        ::chmod(java.c_str(), 0755);
        zr_testkit::write_file(model::aot_file_path(folder.path(), setup, key, "aotconf"), "conf");
        zr_testkit::write_file(model::aot_file_path(folder.path(), setup, key, "args"), "\"-cp\"\n");
        zr_testkit::write_file(model::aot_file_path(folder.path(), setup, key, "java"), java.string());
        zr_testkit::write_file(model::aot_file_path(folder.path(), setup, key, "tries"), "1");
    }
    fs::path file(const std::string& setup, const std::string& extension) {
        return model::aot_file_path(folder.path(), setup, "0123456789abcdef", extension);
    }
};

TEST_F(Creation, SuccessKeepsTheCacheAndFailuresGiveTheSetupUp) {
    trained("a_good", "printf cache > \"$part\"");
    trained("b_empty", ": > \"$part\"");
    trained("c_slow", "sleep 30");
    zr_rt::block_on(*runtime, aot::run_creation(folder.path(), {}, 1, trust_all, std::chrono::milliseconds(500)));
    EXPECT_EQ(zr_testkit::read_file(file("a_good", "aot")), "cache");
    EXPECT_FALSE(fs::exists(file("a_good", "aotconf")));
    EXPECT_FALSE(fs::exists(file("a_good", "args")));
    EXPECT_EQ(zr_testkit::read_file(file("a_good", "tries")), "1");
    for (const char* failed : {"b_empty", "c_slow"}) {
        SCOPED_TRACE(failed);
        EXPECT_EQ(zr_testkit::read_file(file(failed, "tries")), "x");
        EXPECT_FALSE(fs::exists(file(failed, "aot")));
        EXPECT_FALSE(fs::exists(file(failed, "aot.part")));
    }
}

TEST_F(Creation, AJavaTheLauncherDoesNotKnowIsNeverStarted) {
    trained("a_planted", "printf ran > \"$part\"; touch \"$part.ran\"");
    TempDir data;
    zr_rt::block_on(*runtime, aot::run_creation(folder.path(), {}, 1, aot::launcher_known_java(data.path())));
    EXPECT_FALSE(fs::exists(fs::path(file("a_planted", "aot.part").string() + ".ran")));
    EXPECT_EQ(zr_testkit::read_file(file("a_planted", "tries")), "x");
}

TEST_F(Creation, APausedRunKeepsTheTrainingFilesForLater) {
    trained("a_slow", "echo started > \"$part\"; sleep 30");
    commands::CancelToken token;
    auto stopper = std::thread([&] {
        for (int i = 0; i < 200 && !fs::exists(file("a_slow", "aot.part")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        token.cancel();
    });
    auto started = std::chrono::steady_clock::now();
    zr_rt::block_on(*runtime, aot::run_creation(folder.path(), token, 1, trust_all));
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_FALSE(fs::exists(file("a_slow", "aot.part")));
    EXPECT_TRUE(fs::exists(file("a_slow", "aotconf")));
    EXPECT_EQ(zr_testkit::read_file(file("a_slow", "tries")), "1");
}

TEST(AotCache, AfterAGameACrashedCacheOrTrainingIsGivenUp) {
    TempDir temp;
    auto state = state::AppState::create(temp.path() / "data", {"1", {}}).value();
    auto runtime = zr_rt::Runtime::create({}).value();
    auto folder = temp.path() / "aot";
    const std::string key = "0123456789abcdef";
    auto plan_of = [&](PlanKind kind) {
        return aot::StartPlan{folder, "pack", key, {kind, model::aot_file_path(folder, "pack", key, "aot")}};
    };
    struct Case {
        const char* name;
        PlanKind kind;
        std::optional<aot::CrashFacts> crash;
        bool opened;
        bool given_up;
    };
    const Case cases[] = {
        {"cache, clean exit", PlanKind::Use, std::nullopt, true, false},
        {"cache, crash while opening", PlanKind::Use, aot::CrashFacts{"mods/x", std::nullopt}, false, true},
        {"cache, JVM crash later", PlanKind::Use, aot::CrashFacts{"native/jvm", std::nullopt}, true, true},
        {"cache, out of memory later", PlanKind::Use, aot::CrashFacts{"native/jvm", "oom"}, true, false},
        {"cache, a mod crashed later", PlanKind::Use, aot::CrashFacts{"mods/x", std::nullopt}, true, false},
        {"training crashed", PlanKind::Train, aot::CrashFacts{"mods/x", std::nullopt}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zr_testkit::write_file(model::aot_file_path(folder, "pack", key, "aot"), "cache");
        zr_testkit::write_file(model::aot_file_path(folder, "pack", key, "tries"), "1");
        aot::after_game(state, plan_of(c.kind), c.crash, c.opened, runtime->executor());
        EXPECT_EQ(zr_testkit::read_file(model::aot_file_path(folder, "pack", key, "tries")) == "x", c.given_up);
        EXPECT_EQ(fs::exists(model::aot_file_path(folder, "pack", key, "aot")), !c.given_up);
    }
    runtime->shutdown();
}

TEST(AotSchedule, NoRunWhileTheFeatureIsOffOrAGameRuns) {
    TempDir temp;
    auto state = state::AppState::create(temp.path() / "data", {"1", {}}).value();
    auto runtime = zr_rt::Runtime::create({}).value();
    aot::aot_cache_flag() = false;
    aot::schedule_creation(state, runtime->executor());
    EXPECT_FALSE(aot::creation_running());
    aot::aot_cache_flag() = true;
    {
        std::lock_guard lock(state->running_games_mutex);
        state->running_games.push_back({.instance_id = "pack", .number = 1});
    }
    aot::schedule_creation(state, runtime->executor());
    EXPECT_FALSE(aot::creation_running());
    {
        std::lock_guard lock(state->running_games_mutex);
        state->running_games.clear();
    }
    aot::schedule_creation(state, runtime->executor());
    for (int i = 0; i < 200 && aot::creation_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(aot::creation_running()) << "a run with nothing to do ends and frees the slot";
    aot::aot_cache_flag() = false;
    runtime->shutdown();
}

}  // namespace

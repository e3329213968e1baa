// The Java commands through the launcher's invoke handler, and the guard that keeps a staged
// runtime from being swapped in under a game or a launch being prepared.
#include "cmd/recording_invoke.hpp"
#include "commands/java/service.hpp"
#include "dispatch/guard.hpp"
#include "state/app_state.hpp"
#include "support.hpp"
#include "zr_json/json.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/java/managed.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_shell/plugins/desktop.hpp"

namespace {

using namespace zorvanta_launcher_lib;
using zorvanta_launcher_lib::testing::RecordingInvoke;
using zorvanta_launcher_lib::testing::TempDir;
using zr_mc::java::runtime::SwapOutcome;
namespace fs = std::filesystem;

void make_runtime(const fs::path& folder, const std::string& version, const std::string& sha1) {
    zr_testkit::write_file(folder / "bin" / "java", "#!/bin/sh\n");
    fs::permissions(folder / "bin" / "java", fs::perms::owner_all);
    zr_testkit::write_file(folder / ".zorvanta-runtime.json",
                           zr_mc::java::runtime::marker_json({"java-runtime-delta", "linux", version, sha1}));
}

struct JavaCommands : ::testing::Test {
    TempDir temp;
    std::shared_ptr<state::AppState> state;
    std::shared_ptr<zr_rt::Runtime> runtime;
    std::shared_ptr<commands::java::JavaService> service;
    std::vector<std::string> opened;
    fs::path folder;

    void SetUp() override {
        state = state::AppState::create(temp.path() / "data", {"1.0", {}}).value();
        zr_rt::RuntimeOptions options;
        options.workers = 2;
        options.blocking_threads = 2;
        runtime = zr_rt::Runtime::create(options).value();
        auto opener = std::make_shared<zr_shell::plugins::Opener>([this](const std::string& uri) {
            opened.push_back(uri);
            return std::expected<void, std::string>{};
        });
        auto game = commands::java::launcher_game_paths(*state);
        game.java_runtime_index_url = "http://127.0.0.1:9/all.json";
        service = std::make_shared<commands::java::JavaService>(state, game, opener);
        state->java = service;
        commands::java::install_service(service);
        folder = state->data_dir() / "runtimes" / "java-runtime-delta" / "linux";
    }
    void TearDown() override {
        commands::java::install_service(nullptr);
        runtime->shutdown();
    }

    RecordingInvoke::Answer call(const std::string& command, const std::string& args) {
        auto invoke = std::make_shared<RecordingInvoke>(command, args);
        dispatch::make_invoke_handler(runtime->executor())(invoke);
        auto answer = invoke->wait();
        EXPECT_TRUE(answer.has_value()) << command;
        return answer.value_or(RecordingInvoke::Answer{false, "no answer"});
    }
};

TEST_F(JavaCommands, AStagedRuntimeWaitsForRunningGamesAndPreparedLaunches) {
    auto next = fs::path(folder.string() + ".next");
    make_runtime(folder, "1", "a");
    EXPECT_EQ(commands::java::apply_staged_runtime(*state, folder)->kind, SwapOutcome::Kind::NothingStaged);
    make_runtime(next, "2", "b");
    {
        std::lock_guard lock(state->running_games_mutex);
        state->running_games.push_back({"pack", 42, {}, {}, false, false});
    }
    EXPECT_EQ(commands::java::apply_staged_runtime(*state, folder)->kind, SwapOutcome::Kind::InUse);
    EXPECT_EQ(zr_mc::java::managed::read_marker_blocking(folder)->version, "1");
    EXPECT_EQ(zr_mc::java::managed::read_marker_blocking(next)->version, "2");
    {
        std::lock_guard lock(state->running_games_mutex);
        state->running_games.clear();
    }
    {
        std::lock_guard lock(state->preparing_launch_mutex);
        state->preparing_launch = state::PreparingLaunch{{}, "launch-1"};
    }
    EXPECT_EQ(commands::java::apply_staged_runtime(*state, folder)->kind, SwapOutcome::Kind::InUse);
    EXPECT_EQ(zr_mc::java::managed::read_marker_blocking(folder)->version, "1");
    {
        std::lock_guard lock(state->preparing_launch_mutex);
        state->preparing_launch.reset();
    }
    auto swapped = commands::java::apply_staged_runtime(*state, folder);
    ASSERT_TRUE(swapped.has_value());
    EXPECT_EQ(swapped->kind, SwapOutcome::Kind::Swapped);
    EXPECT_EQ(swapped->version, "2");
    EXPECT_FALSE(fs::exists(next));
}

TEST_F(JavaCommands, OverviewRemovalAndFolderAnswerThroughTheInvokeHandler) {
    make_runtime(folder, "21.0.3", "a");
    auto overview = call("java_overview", R"({"rescan":false})");
    ASSERT_TRUE(overview.ok) << overview.json;
    auto document = nlohmann::json::parse(overview.json);
    ASSERT_TRUE(document["javas"].is_array());
    ASSERT_FALSE(document["javas"].empty());
    const auto& first = document["javas"][0];
    EXPECT_EQ(first["kind"], "managed");
    EXPECT_EQ(first["id"], "managed:java-runtime-delta/linux");
    EXPECT_EQ(first["major"], 21);
    EXPECT_EQ(first["vendor"], "Mojang");
    bool system_found = false;
    for (const auto& java : document["javas"])
        system_found = system_found || (java["kind"] == "system" && java["major"] == 17);
    EXPECT_TRUE(system_found) << "the machine's JDK is listed";

    auto opened_answer = call("java_open_folder", R"({"id":"managed:java-runtime-delta/linux"})");
    EXPECT_TRUE(opened_answer.ok) << opened_answer.json;
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("java-runtime-delta/linux"), std::string::npos);
    auto unknown = call("java_open_folder", R"({"id":"system:/etc"})");
    EXPECT_FALSE(unknown.ok);
    EXPECT_NE(unknown.json.find("JAVA-YOK"), std::string::npos);

    auto unsafe = call("java_runtime_remove", R"({"component":"..","platform":"linux"})");
    EXPECT_FALSE(unsafe.ok);
    EXPECT_TRUE(fs::exists(folder));
    {
        std::lock_guard lock(state->running_games_mutex);
        state->running_games.push_back({"pack", 42, {}, {}, false, false});
    }
    auto refused = call("java_runtime_remove", R"({"component":"java-runtime-delta","platform":"linux"})");
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.json.find("OYUN-ACIK"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder));
    {
        std::lock_guard lock(state->running_games_mutex);
        state->running_games.clear();
    }
    auto size = zr_mc::gamefiles::dir_size(folder);
    auto removed = call("java_runtime_remove", R"({"component":"java-runtime-delta","platform":"linux"})");
    ASSERT_TRUE(removed.ok) << removed.json;
    EXPECT_EQ(removed.json, std::to_string(size));
    EXPECT_FALSE(fs::exists(folder));

    auto offline = call("java_runtime_update", R"({"component":"java-runtime-delta","platform":"linux"})");
    EXPECT_FALSE(offline.ok) << "nothing installed to update";
}

}  // namespace

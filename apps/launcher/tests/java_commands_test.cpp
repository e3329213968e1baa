// The Java commands through the launcher's invoke handler, and the guard that keeps a staged
// runtime from being swapped in under a game or a launch being prepared.
#include "cmd/recording_invoke.hpp"

#include <thread>
#include "commands/java/prelaunch.hpp"
#include "commands/java/service.hpp"
#include "dispatch/guard.hpp"
#include "state/app_state.hpp"
#include "support.hpp"
#include "zr_json/json.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/java/managed.hpp"
#include "zr_net/hash.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_testkit/stand_in_server.hpp"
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
        state->running_games.push_back({.instance_id = "pack", .number = 42});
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
        state->running_games.push_back({.instance_id = "pack", .number = 42});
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

namespace {

using namespace ::zorvanta_launcher_lib::commands::java::question;
using Status = zr_mc::java::prelaunch::CustomJavaStatus;

Status runs(std::uint32_t major) {
    return {Status::Kind::Runs, zr_mc::java::detect::JavaInfo{std::to_string(major), std::nullopt, major, std::nullopt}};
}

// An instance record of the given game, loader and Java setting.
std::string instance_json(const std::string& id, const std::string& mc_version, const std::string& java,
                          const std::string& loader = "vanilla") {
    return R"({"id":")" + id + R"(","name":")" + id + R"(","mcVersion":")" + mc_version +
           R"(","loader":{"kind":")" + loader + R"("},"createdAt":"2025-03-01T18:04:05Z","java":)" + java + "}";
}

std::string custom_setting(const fs::path& path) { return R"({"kind":"custom","path":")" + path.string() + R"("})"; }

// A fake Java home whose `bin/java` answers as the given major does.
fs::path fake_java_home(const fs::path& home, int major) {
    auto version = major == 8 ? std::string("1.8.0_402") : std::to_string(major) + ".0.2";
    zr_testkit::write_file(home / "bin" / "java", "#!/bin/sh\ncat >&2 <<'EOF'\nProperty settings:\n    java.version = " +
                                                      version + "\n    java.vendor = Eclipse Adoptium\n"
                                                      "    os.arch = amd64\nEOF\n");
    fs::permissions(home / "bin" / "java", fs::perms::owner_all);
    return home;
}

TEST_F(JavaCommands, CheckTellsWhatTheLaunchWouldAskAbout) {
    auto instances = state->data_dir() / "instances";
    zr_testkit::write_file(instances / "modern" / "instance.json", instance_json("modern", "1.20.5", R"({"kind":"auto"})"));
    zr_testkit::write_file(instances / "old-forge" / "instance.json",
                           instance_json("old-forge", "1.12.2", R"({"kind":"auto"})", "forge"));
    zr_testkit::write_file(instances / "odd" / "instance.json", instance_json("odd", "3D Shareware", R"({"kind":"auto"})"));
    auto java8 = fake_java_home(temp.path() / "jdk8", 8);
    auto java17 = fake_java_home(temp.path() / "jdk17", 17);
    struct Case {
        std::string instance;
        fs::path path;
        std::string answer;
    };
    const Case cases[] = {
        {"modern", java8,
         R"({"path":")" + (java8 / "bin" / "java").string() +
             R"(","problem":null,"fit":"tooOld","need":21,"have":8,"version":"1.8.0_402","vendor":"Eclipse Temurin"})"},
        {"old-forge", java17,
         R"({"path":")" + (java17 / "bin" / "java").string() +
             R"(","problem":null,"fit":"tooNew","need":8,"have":17,"version":"17.0.2","vendor":"Eclipse Temurin"})"},
        {"old-forge", java8 / "bin" / "java",
         R"({"path":")" + (java8 / "bin" / "java").string() +
             R"(","problem":null,"fit":null,"need":8,"have":8,"version":"1.8.0_402","vendor":"Eclipse Temurin"})"},
        {"modern", temp.path() / "gone",
         R"({"path":")" + (temp.path() / "gone").string() +
             R"(","problem":"missing","fit":null,"need":21,"have":null,"version":null,"vendor":null})"},
        // A game whose Java need nobody can tell: only whether the Java runs.
        {"odd", java17,
         R"({"path":")" + (java17 / "bin" / "java").string() +
             R"(","problem":null,"fit":null,"need":null,"have":17,"version":"17.0.2","vendor":"Eclipse Temurin"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instance + " " + c.path.string());
        nlohmann::json args = {{"instanceId", c.instance}, {"path", c.path.string()}};
        auto answer = call("java_check", args.dump());
        ASSERT_TRUE(answer.ok) << answer.json;
        EXPECT_EQ(answer.json, c.answer);
    }
    // The installed version's own files count over the game version's table.
    zr_testkit::write_file(state->data_dir() / "versions" / "1.20.5" / "1.20.5.json",
                           R"({"id":"1.20.5","javaVersion":{"component":"java-runtime-gamma","majorVersion":17}})");
    zr_testkit::write_file(instances / "modern" / ".launcher" / "installed.json",
                           R"({"versionId":"1.20.5","mcVersion":"1.20.5","loader":"vanilla","loaderVersion":null})");
    nlohmann::json args = {{"instanceId", "modern"}, {"path", java17.string()}};
    auto installed = call("java_check", args.dump());
    EXPECT_NE(installed.json.find(R"("fit":null,"need":17)"), std::string::npos) << installed.json;

    auto unknown = call("java_check", R"({"instanceId":"nobody","path":"/usr/bin/java"})");
    EXPECT_FALSE(unknown.ok);
    EXPECT_NE(unknown.json.find("BULUNAMADI"), std::string::npos) << unknown.json;
    EXPECT_FALSE(call("java_check", R"({"instanceId":"..","path":"/usr/bin/java"})").ok);
}

TEST_F(JavaCommands, OverviewListsEachJavasInstancesAndKeepsAUsedRuntime) {
    make_runtime(folder, "21.0.3", "a");
    auto instances = state->data_dir() / "instances";
    auto broken = temp.path() / "broken" / "bin" / "java";
    zr_testkit::write_file(broken, "#!/bin/sh\necho garbage\n");
    fs::permissions(broken, fs::perms::owner_all);
    zr_testkit::write_file(instances / "auto" / "instance.json", instance_json("auto", "1.20.5", R"({"kind":"auto"})"));
    zr_testkit::write_file(instances / "system" / "instance.json",
                           instance_json("system", "1.20.5", custom_setting("/usr/lib/jvm/default-java/bin/java")));
    zr_testkit::write_file(instances / "broken" / "instance.json",
                           instance_json("broken", "1.20.5", custom_setting(broken.parent_path().parent_path())));
    zr_testkit::write_file(instances / "broken-too" / "instance.json",
                           instance_json("broken-too", "1.16.5", custom_setting(broken)));

    auto overview = call("java_overview", R"({"rescan":false})");
    ASSERT_TRUE(overview.ok) << overview.json;
    auto document = nlohmann::json::parse(overview.json);
    const auto& javas = document["javas"];
    ASSERT_GE(javas.size(), 3u);
    EXPECT_EQ(javas[0]["kind"], "managed");
    EXPECT_EQ(javas[0]["users"], nlohmann::json::parse(R"([{"instanceId":"auto","instanceName":"auto","fit":null}])"));
    bool system_user = false;
    for (const auto& java : javas)
        if (java["kind"] == "system" && !java["users"].empty()) {
            EXPECT_EQ(java["users"], nlohmann::json::parse(
                                         R"([{"instanceId":"system","instanceName":"system","fit":"tooOld"}])"));
            system_user = true;
        }
    EXPECT_TRUE(system_user) << "an instance pointing at the machine's JDK is listed under it";
    const auto& custom = javas.back();
    EXPECT_EQ(custom["kind"], "custom");
    EXPECT_EQ(custom["id"], "custom:" + broken.string());
    EXPECT_EQ(custom["problem"], "broken");
    EXPECT_EQ(custom["users"].size(), 2u) << "a folder and the executable in it are one Java";
    EXPECT_EQ(std::count_if(javas.begin(), javas.end(), [](const auto& java) { return java["kind"] == "custom"; }), 1);
    nlohmann::json open = {{"id", custom["id"]}};
    EXPECT_TRUE(call("java_open_folder", open.dump()).ok);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("broken"), std::string::npos) << opened[0];
    EXPECT_FALSE(call("java_open_folder", R"({"id":"custom:/etc/passwd"})").ok) << "no instance is set to it";

    auto refused = call("java_runtime_remove", R"({"component":"java-runtime-delta","platform":"linux"})");
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.json.find("JAVA-KULLANIMDA"), std::string::npos) << refused.json;
    EXPECT_TRUE(fs::exists(folder / "bin" / "java"));
    fs::remove_all(instances / "auto");
    EXPECT_TRUE(call("java_runtime_remove", R"({"component":"java-runtime-delta","platform":"linux"})").ok);
}

TEST_F(JavaCommands, UseAutoSwitchesOnlyInstancesWithACustomJava) {
    auto instances = state->data_dir() / "instances";
    auto record = [](std::string id, std::string java) {
        return R"({"id":")" + id + R"(","name":")" + id + R"(","mcVersion":"1.20.1","createdAt":"2025-03-01T18:04:05Z","java":)" +
               java + "}";
    };
    zr_testkit::write_file(instances / "custom" / "instance.json", record("custom", R"({"kind":"custom","path":"/opt/jdk/bin/java"})"));
    zr_testkit::write_file(instances / "auto" / "instance.json", record("auto", R"({"kind":"auto"})"));
    auto answer = call("java_use_auto", R"({"instanceIds":["custom","auto","gone"]})");
    ASSERT_TRUE(answer.ok) << answer.json;
    EXPECT_EQ(answer.json, "1");
    auto loaded = zr_mc::instance::store::load_instance_blocking(instances, "custom");
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(std::holds_alternative<zr_mc::instance::JavaSetting::Auto>(loaded->java.value));
    EXPECT_EQ(call("java_use_auto", R"({"instanceIds":["custom"]})").json, "0");
    auto unsafe = call("java_use_auto", R"({"instanceIds":["../x"]})");
    EXPECT_FALSE(unsafe.ok);
}

TEST(JavaQuestion, VerdictsAndTheQuestionALaunchSends) {
    zr_mc::java::JavaRequirement modern{"java-runtime-delta", 21, std::nullopt};
    zr_mc::java::JavaRequirement wrapper{"jre-legacy", 8, 8};
    struct Case {
        const char* name;
        Status status;
        zr_mc::java::JavaRequirement requirement;
        std::optional<std::uint32_t> mods_min;
        std::string json;  // empty: no question
    };
    const Case cases[] = {
        {"fine", runs(21), modern, std::nullopt, ""},
        {"missing asks with the minimum", {Status::Kind::Missing, std::nullopt}, modern, std::nullopt,
         R"({"instanceId":"i","instanceName":"N","problem":"missing","have":null,"need":21,"forMods":false,"fixable":true,"automatic":true})"},
        {"broken", {Status::Kind::Broken, std::nullopt}, wrapper, std::nullopt,
         R"({"instanceId":"i","instanceName":"N","problem":"broken","have":null,"need":8,"forMods":false,"fixable":true,"automatic":true})"},
        {"too old for the game", runs(17), modern, std::nullopt,
         R"({"instanceId":"i","instanceName":"N","problem":"tooOld","have":17,"need":21,"forMods":false,"fixable":true,"automatic":true})"},
        {"too new for the launch wrapper asks with the maximum", runs(17), wrapper, std::nullopt,
         R"({"instanceId":"i","instanceName":"N","problem":"tooNew","have":17,"need":8,"forMods":false,"fixable":true,"automatic":true})"},
        {"the mods need more than the game", runs(17), {"java-runtime-gamma", 17, std::nullopt}, 21u,
         R"({"instanceId":"i","instanceName":"N","problem":"tooOld","have":17,"need":21,"forMods":true,"fixable":true,"automatic":false})"},
        {"nothing of the launcher's is new enough", runs(25), {"java-runtime-epsilon", 26, std::nullopt}, std::nullopt,
         R"({"instanceId":"i","instanceName":"N","problem":"tooOld","have":25,"need":26,"forMods":false,"fixable":false,"automatic":false})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto problem = verdict(c.status, c.requirement, c.mods_min);
        auto asked = question_for("i", "N", problem, c.requirement, c.mods_min);
        ASSERT_EQ(asked.has_value(), !c.json.empty());
        if (!asked)
            continue;
        zr_json::Writer writer;
        write_json(writer, *asked);
        EXPECT_EQ(writer.text(), c.json);
    }
}

TEST(JavaQuestion, TryAnywayIsRememberedForThisInstanceAndJavaOnly) {
    std::mutex mutex;
    zr_mc::java::AnsweredProblems answered;
    zr_mc::java::JavaRequirement modern{"java-runtime-delta", 21, std::nullopt};
    auto old_java = runs(17);
    auto first = decide("a", "A", "/j/bin/java", old_java, modern, std::nullopt, std::nullopt, mutex, answered);
    EXPECT_EQ(first.kind, Decision::Kind::Ask);
    ASSERT_TRUE(first.question.has_value());
    EXPECT_EQ(first.question->problem, commands::java::JavaPromptProblem::TooOld);
    EXPECT_EQ(decide("a", "A", "/j/bin/java", old_java, modern, std::nullopt, commands::java::JavaChoice::Install, mutex, answered).kind,
              Decision::Kind::Install);
    EXPECT_TRUE(answered.empty()) << "installing leaves the answers alone";
    EXPECT_EQ(decide("a", "A", "/j/bin/java", old_java, modern, std::nullopt, commands::java::JavaChoice::TryAnyway, mutex, answered).kind,
              Decision::Kind::GoOn);
    EXPECT_EQ(decide("a", "A", "/j/bin/java", old_java, modern, std::nullopt, std::nullopt, mutex, answered).kind,
              Decision::Kind::GoOn);
    EXPECT_EQ(decide("b", "B", "/j/bin/java", old_java, modern, std::nullopt, std::nullopt, mutex, answered).kind,
              Decision::Kind::Ask);
    EXPECT_EQ(decide("a", "A", "/k/bin/java", old_java, modern, std::nullopt, std::nullopt, mutex, answered).kind,
              Decision::Kind::Ask);
    EXPECT_EQ(decide("a", "A", "/j/bin/java", runs(21), modern, std::nullopt, std::nullopt, mutex, answered).kind,
              Decision::Kind::GoOn);
}

}  // namespace

namespace {

std::string sha1_hex(std::string_view bytes) {
    zr_net::hash::Hasher hasher(zr_net::hash::HashKind::Sha1);
    hasher.update(bytes);
    return zr_net::hash::hex_digest(std::move(hasher));
}

// Serves one build of a two-file runtime and an index naming it; gives the manifest's SHA-1.
std::string serve_build(zr_testkit::StandInServer& server, const std::string& version) {
    std::string java = "#!/bin/sh\necho " + version + "\n";
    std::string notes = "build " + version;
    server.route("GET", "/" + version + "/java", zr_testkit::Response::file(java));
    server.route("GET", "/" + version + "/notes", zr_testkit::Response::file(notes));
    auto file = [&](const std::string& name, const std::string& bytes, bool executable) {
        return "\"" + name + "\":{\"type\":\"file\",\"executable\":" + (executable ? "true" : "false") +
               ",\"downloads\":{\"raw\":{\"sha1\":\"" + sha1_hex(bytes) + "\",\"size\":" + std::to_string(bytes.size()) +
               ",\"url\":\"" + server.url("/" + version + "/" + (name == "bin/java" ? "java" : "notes")) + "\"}}}";
    };
    std::string manifest = "{\"files\":{\"bin\":{\"type\":\"directory\"}," + file("bin/java", java, true) + "," +
                           file("notes", notes, false) + "}}";
    server.route("GET", "/" + version + "/manifest.json", zr_testkit::Response::json(manifest));
    auto sha1 = sha1_hex(manifest);
    server.route("GET", "/all.json",
                 zr_testkit::Response::json(R"({"linux":{"java-runtime-delta":[{"manifest":{"sha1":")" + sha1 +
                                            R"(","size":)" + std::to_string(manifest.size()) + R"(,"url":")" +
                                            server.url("/" + version + "/manifest.json") +
                                            R"("},"version":{"name":")" + version + R"(","released":"r"}}]}})"));
    return sha1;
}

TEST_F(JavaCommands, UpdateWaitsForTheRunningGameThenSwapsTheNewBuildIn) {
    zr_testkit::StandInServer server;
    auto game = service->game();
    game.java_runtime_index_url = server.url("/all.json");
    service = std::make_shared<commands::java::JavaService>(state, game, nullptr);
    commands::java::install_service(service);
    serve_build(server, "21.0.1");
    auto first = zr_rt::block_on(*runtime, zr_mc::java::runtime::ensure_runtime(game, "java-runtime-delta", {}));
    ASSERT_TRUE(first.has_value()) << zr_mc::to_string(first.error());
    auto second_sha1 = serve_build(server, "21.0.2");
    {
        std::lock_guard lock(state->running_games_mutex);
        state->running_games.push_back({.instance_id = "pack", .number = 42});
    }
    auto invoke = std::make_shared<RecordingInvoke>("java_runtime_update",
                                                    R"({"component":"java-runtime-delta","platform":"linux"})");
    dispatch::make_invoke_handler(runtime->executor())(invoke);
    auto next = fs::path(folder.string() + ".next");
    for (int i = 0; i < 100 && !zr_mc::java::managed::read_marker_blocking(next); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(zr_mc::java::managed::read_marker_blocking(next)) << "the new build is staged beside the runtime";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(invoke->answers(), 0) << "no swap while the game runs";
    EXPECT_EQ(zr_mc::java::managed::read_marker_blocking(folder)->version, "21.0.1");
    {
        std::lock_guard lock(state->running_games_mutex);
        state->running_games.clear();
    }
    service->wake_updates();
    auto answer = invoke->wait();
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->ok) << answer->json;
    auto marker = zr_mc::java::managed::read_marker_blocking(folder);
    ASSERT_TRUE(marker.has_value());
    EXPECT_EQ(marker->version, "21.0.2");
    EXPECT_EQ(marker->manifest_sha1, second_sha1);
    EXPECT_EQ(zr_testkit::read_file(folder / "notes"), "build 21.0.2");
}

}  // namespace

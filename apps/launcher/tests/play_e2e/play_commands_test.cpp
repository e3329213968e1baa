// The page's questions around Play, on the page's road: the games that run, the games an
// earlier start left running, background preparation's choice and status, and the status of a
// game server pinged on a loopback stand-in.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <gtk/gtk.h>

#include "commands/launch/adopted.hpp"
#include "commands/launch/run.hpp"
#include "commands/server/status.hpp"
#include "error/cmd_error.hpp"
#include "prepare/prepare.hpp"
#include "prepare/worker.hpp"
#include "shot_copy/shot_copy.hpp"
#include "state/app_state.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/instance/record.hpp"
#include "zr_mc/nbt.hpp"
#include "zr_mc/paths.hpp"
#include "zr_shell/app.hpp"
#include "zr_shell/window.hpp"
#include "zr_testkit/files.hpp"
#include "zr_desktop/process.hpp"
#include "zr_mc/launch/detached.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_testkit/page_road.hpp"
#include "zr_testkit/stand_in_game.hpp"
#include "zr_testkit/stand_in_ping_server.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace state = zorvanta_launcher_lib::state;
namespace server = zorvanta_launcher_lib::commands::server;
using nlohmann::json;
using zr_testkit::page_call;

// A content service whose cached index lists `servers`.
class ListedServers final : public state::ContentSlot {
public:
    std::vector<state::ContentServer> servers;
    void apply_cached_index() override {}
    void start_check(std::function<void()> done) override { done(); }
    std::vector<state::ContentServer> cached_servers() override { return servers; }
};

struct Launcher {
    zr_testkit::TempDir temp;
    std::shared_ptr<state::AppState> app_state;
    std::shared_ptr<zorvanta_launcher_lib::prepare::Prepare> prepare;
};

// One launcher state for the whole binary: the page road's shell keeps the first one it manages.
Launcher& launcher() {
    static Launcher* made = [] {
        zorvanta_launcher_lib::error::set_language_probe([] { return true; });
        auto* l = new Launcher;
        l->app_state = state::AppState::create(l->temp.path() / "data", {"1.0", {}}).value();
        l->prepare = std::make_shared<zorvanta_launcher_lib::prepare::Prepare>();
        auto app = zr_testkit::page_road_app();
        app->manage(l->app_state);
        app->manage(l->prepare);
        return l;
    }();
    return *made;
}

state::RunningGame game_of(std::string instance, std::uint64_t number) {
    state::RunningGame game;
    game.instance_id = std::move(instance);
    game.number = number;
    game.started_ms = 1'765'980'000'000;
    return game;
}

TEST(PlayCommands, RunningAndAdoptedGames) {
    auto& l = launcher();
    EXPECT_EQ(page_call("game_running").value, "[]");
    EXPECT_EQ(page_call("game_adopted").value, "[]");
    {
        std::lock_guard lock(l.app_state->running_games_mutex);
        auto adopted = game_of("b", 1);
        adopted.adopted = true;  // left by an older launcher: no account
        l.app_state->running_games.push_back(adopted);
        auto shown = game_of("a", 2);
        shown.adopted = true;
        shown.account_id = "acc-1";
        shown.account_name = "Ece";
        shown.handle->window_shown_ms = 1'765'980'004'000;
        l.app_state->running_games.push_back(shown);
        l.app_state->running_games.push_back(game_of("a", 3));
        auto ended = game_of("c", 4);
        ended.ended = true;
        l.app_state->running_games.push_back(ended);
    }
    EXPECT_EQ(page_call("game_running").value, R"(["b","a"])");
    EXPECT_EQ(json::parse(page_call("game_adopted").value),
              json::parse(R"([{"game":1,"instanceId":"b","sinceMs":1765980000000,"account":null},
                              {"game":2,"instanceId":"a","sinceMs":1765980004000,"account":{"id":"acc-1","name":"Ece"}}])"));
    std::lock_guard lock(l.app_state->running_games_mutex);
    l.app_state->running_games.clear();
}

void write_played_instance(const fs::path& data, const std::string& id) {
    zr_mc::instance::Instance instance;
    instance.id = id;
    instance.name = id;
    instance.mc_version = "1.21.4";
    zr_testkit::write_file(data / "instances" / id / "instance.json", zr_mc::instance::write_instance(instance).value());
}

std::uint64_t play_time_of(const fs::path& data, const std::string& id) {
    return json::parse(zr_testkit::read_file(data / "instances" / id / "instance.json")).value("playTimeSecs", 0ull);
}

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The stand-in game, waiting for ever, as a child of this test.
pid_t start_hanging_game() {
    const auto& game = zr_testkit::stand_in_game();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(game.java.c_str(), game.java.c_str(), "-cp", game.classes.c_str(), game.main_class.c_str(), "hang",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// A start-up finds the note of games its last run left running: the stand-in game that still
// runs as the same process is followed again and answered by `game_adopted`; a note whose
// process id has another start time is never adopted, and its session is counted from its log.
TEST(PlayCommands, GamesLeftRunningAreAdoptedAtStartUp) {
    auto& l = launcher();
    const auto data = l.app_state->data_dir();
    write_played_instance(data, "left");
    write_played_instance(data, "ended");
    const pid_t pid = start_hanging_game();
    ASSERT_GT(pid, 0);
    const auto process_started = zr_desktop::process_alive(static_cast<std::uint32_t>(pid));
    ASSERT_TRUE(process_started);

    const auto started = now_ms() - 600'000;
    zr_mc::launch::detached::DetachedGame left{"left", static_cast<std::uint32_t>(pid), *process_started, started,
                                               started + 5'000, (data / "instances/left/minecraft").string(),
                                               zr_mc::launch::detached::GameAccount{"acc-1", "Ece"}, {}};
    // The same process id, started at another time: some other process owns it now.
    const auto ended_dir = data / "instances/ended/minecraft";
    zr_testkit::write_file(ended_dir / "logs/latest.log", "the last line\n");
    const auto two_hours_ago = now_ms() - 7'200'000;
    zr_mc::launch::detached::DetachedGame foreign{"ended", static_cast<std::uint32_t>(pid), *process_started + 1,
                                                  two_hours_ago, two_hours_ago + 10'000, ended_dir.string(), {}, {}};
    ASSERT_TRUE(zr_mc::launch::detached::save_detached_games(data, {left, foreign}));

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> exits;
    auto app = zr_testkit::page_road_app();
    const auto listener = app->listen("adopted-game-exited", [&](const std::string& payload) {
        std::lock_guard lock(mutex);
        exits.push_back(payload);
        changed.notify_all();
    });

    auto runtime = zr_rt::Runtime::create({}).value();
    zr_rt::block_on(*runtime, zorvanta_launcher_lib::commands::launch::adopt_detached(l.app_state,
                                                                                      std::chrono::milliseconds(100)));
    EXPECT_FALSE(fs::exists(data / "running-game.json"));
    auto adopted = json::parse(page_call("game_adopted").value);
    ASSERT_EQ(adopted.size(), 1u) << adopted;
    EXPECT_EQ(adopted[0].at("instanceId"), "left");
    EXPECT_EQ(adopted[0].at("sinceMs"), started + 5'000);
    EXPECT_EQ(adopted[0].at("account"), json::parse(R"({"id":"acc-1","name":"Ece"})"));
    EXPECT_EQ(page_call("game_running").value, R"(["left"])");
    const auto number = adopted[0].at("game").get<std::uint64_t>();

    // The game that ended meanwhile: its two hours, from the start to the log's last write.
    for (int i = 0; i < 200 && play_time_of(data, "ended") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(play_time_of(data, "ended"), 7'199u);
    EXPECT_LE(play_time_of(data, "ended"), 7'201u);

    // The adopted game ends: out of the running list, its time counted, the page told.
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // The page's calls keep the main loop going, which carries the events.
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard lock(mutex);
            if (!exits.empty()) break;
        }
        page_call("game_adopted");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(exits.size(), 1u);
        EXPECT_EQ(json::parse(exits.at(0)), (json{{"game", number}, {"instanceId", "left"}}));
    }
    EXPECT_EQ(page_call("game_adopted").value, "[]");
    EXPECT_GE(play_time_of(data, "left"), 590u);
    app->unlisten(listener);
    runtime->shutdown();
}

// A launcher that quits while its game runs leaves the note from which a fresh start follows
// the same game again; a game that ended before the quit is not noted.
TEST(PlayCommands, AQuitLeavesRunningGamesForTheNextStart) {
    zr_testkit::TempDir temp;
    const auto data = temp.path() / "data";
    auto quitting = state::AppState::create(data, {"1.0", {}}).value();
    write_played_instance(data, "on");
    const pid_t pid = start_hanging_game();
    ASSERT_GT(pid, 0);
    const auto started = now_ms() - 60'000;
    {
        std::lock_guard lock(quitting->running_games_mutex);
        auto running = game_of("on", 7);
        running.handle->pid = static_cast<std::uint32_t>(pid);
        running.handle->window_shown = true;
        running.handle->window_shown_ms = started + 4'000;
        running.game_dir = data / "instances/on/minecraft";
        running.started_ms = started;
        running.account_id = "acc-1";
        running.account_name = "Ece";
        quitting->running_games.push_back(running);
        auto ended = game_of("on", 8);
        ended.handle->pid = static_cast<std::uint32_t>(pid);
        ended.ended = true;
        quitting->running_games.push_back(ended);
    }
    EXPECT_EQ(zorvanta_launcher_lib::commands::launch::leave_running_games_note(*quitting), 1u);
    ASSERT_TRUE(fs::exists(data / "running-game.json"));

    auto fresh = state::AppState::create(data, {"1.0", {}}).value();
    auto runtime = zr_rt::Runtime::create({}).value();
    zr_rt::block_on(*runtime, zorvanta_launcher_lib::commands::launch::adopt_detached(fresh, std::chrono::milliseconds(50)));
    {
        std::lock_guard lock(fresh->running_games_mutex);
        ASSERT_EQ(fresh->running_games.size(), 1u);
        const auto& adopted = fresh->running_games.front();
        EXPECT_TRUE(adopted.adopted);
        EXPECT_EQ(adopted.instance_id, "on");
        EXPECT_EQ(adopted.handle->pid.load(), static_cast<std::uint32_t>(pid));
        EXPECT_EQ(adopted.started_ms, started);
        EXPECT_EQ(adopted.handle->window_shown_ms.load(), started + 4'000);
        EXPECT_EQ(adopted.account_name, "Ece");
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // Once the game is gone there is nothing to note, and the quit writes nothing.
    EXPECT_EQ(zorvanta_launcher_lib::commands::launch::leave_running_games_note(*quitting), 0u);
    EXPECT_FALSE(fs::exists(data / "running-game.json"));
    runtime->shutdown();
}

TEST(PlayCommands, BackgroundPreparationChoiceAndStatus) {
    auto& l = launcher();
    const auto file = l.app_state->data_dir() / "prepare.json";
    EXPECT_EQ(page_call("prepare_status").value, R"({"state":"idle"})");

    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(page_call("prepare_configure", R"({"enabled":true,"instanceId":"a","version":"1.21.4//"})").value, "null");
    EXPECT_EQ(json::parse(zr_testkit::read_file(file)), json::parse(R"({"enabled":true,"instanceId":"a"})"));
    {
        std::lock_guard lock(l.prepare->mutex);
        ASSERT_TRUE(l.prepare->pacing.next_run);
        EXPECT_GE(*l.prepare->pacing.next_run, before + std::chrono::milliseconds(2900));
        l.prepare->pacing.next_run.reset();
    }

    // The same choice with another version: nothing is written, and a run is due again.
    fs::remove(file);
    page_call("prepare_configure", R"({"enabled":true,"instanceId":"a","version":"1.21.4/fabric/0.16.10"})");
    EXPECT_FALSE(fs::exists(file));
    {
        std::lock_guard lock(l.prepare->mutex);
        EXPECT_TRUE(l.prepare->pacing.next_run);
        l.prepare->pacing.next_run.reset();
        l.prepare->running = zorvanta_launcher_lib::prepare::Prepare::Run{"a", {}, {}};
        l.prepare->status = zorvanta_launcher_lib::prepare::PrepareStatusView{
            zorvanta_launcher_lib::prepare::PrepareStatusView::Preparing{"a", 42.5}};
    }
    EXPECT_EQ(json::parse(page_call("prepare_status").value),
              json::parse(R"({"state":"preparing","instanceId":"a","percent":42.5})"));

    // Another instance: the run for the first stops, the choice is saved, a run is due.
    const auto run = l.prepare->running->cancel;
    page_call("prepare_configure", R"({"enabled":true,"instanceId":"b","version":null})");
    EXPECT_TRUE(run.is_cancelled());
    EXPECT_EQ(json::parse(zr_testkit::read_file(file)), json::parse(R"({"enabled":true,"instanceId":"b"})"));

    // Switched off, or no instance: no run becomes due.
    {
        std::lock_guard lock(l.prepare->mutex);
        l.prepare->pacing.next_run.reset();
    }
    page_call("prepare_configure", R"({"enabled":false,"instanceId":"b","version":null})");
    page_call("prepare_configure", R"({"enabled":true,"instanceId":null,"version":null})");
    EXPECT_EQ(json::parse(zr_testkit::read_file(file)), json::parse(R"({"enabled":true,"instanceId":null})"));
    std::lock_guard lock(l.prepare->mutex);
    EXPECT_FALSE(l.prepare->pacing.next_run);
    l.prepare->running.reset();
    l.prepare->status = zorvanta_launcher_lib::prepare::PrepareStatusView{zorvanta_launcher_lib::prepare::PrepareStatusView::Idle{}};

    EXPECT_FALSE(page_call("prepare_configure", R"({"enabled":"yes","instanceId":null,"version":null})").ok);
}

// A run's progress is always the status; it goes to the page only while the main window is
// shown and not minimized.
TEST(PlayCommands, PreparationProgressReachesThePageOnlyWhileTheWindowIsInSight) {
    namespace prep = zorvanta_launcher_lib::prepare;
    using zorvanta_launcher_lib::commands::launch::LaunchEventView;
    auto& l = launcher();
    auto app = zr_testkit::page_road_app();
    auto window = app->window("main");
    ASSERT_TRUE(window);
    std::vector<json> sent;
    const auto listener = app->listen("prepare-status", [&](const std::string& payload) { sent.push_back(json::parse(payload)); });
    auto report = [&](double percent) {
        {
            std::lock_guard lock(l.prepare->mutex);
            l.prepare->last_emit.reset();
        }
        zorvanta_launcher_lib::commands::launch::ProgressView view;
        view.percent = percent;
        prep::take_run_event(*l.prepare, "a", LaunchEventView{LaunchEventView::Progress{view}});
        // The page's calls turn the main loop, which asks the window.
        for (int i = 0; i < 5; ++i) page_call("prepare_status");
    };

    report(10);  // the page road's window is hidden
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(json::parse(page_call("prepare_status").value), json::parse(R"({"state":"preparing","instanceId":"a","percent":10})"));
    window->show();
    report(20);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], json::parse(R"({"state":"preparing","instanceId":"a","percent":20})"));
    window->minimize();
    report(30);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(json::parse(page_call("prepare_status").value), json::parse(R"({"state":"preparing","instanceId":"a","percent":30})"));

    window->unminimize();
    window->hide();
    app->unlisten(listener);
    std::lock_guard lock(l.prepare->mutex);
    l.prepare->status = prep::PrepareStatusView{prep::PrepareStatusView::Idle{}};
}

TEST(PlayCommands, ServerStatusOfAStandIn) {
    auto& l = launcher();
    // The Base64 of the eight bytes of the PNG signature.
    zr_testkit::StandInPingServer up(
        zr_testkit::PingBehaviour::Modern,
        R"({"players":{"online":-2,"max":50},"description":{"text":"Merhaba ","extra":["d\u00fcnya"]},"favicon":"data:image/png;base64,iVBORw0KGgo="})");
    auto answer = json::parse(page_call("server_status", R"({"name":"Ana sunucu","address":")" + up.address() + R"("})").value);
    ASSERT_TRUE(answer.at("latencyMs").is_number()) << answer;
    answer["latencyMs"] = 0;
    EXPECT_EQ(answer, json::parse(R"({"name":"Ana sunucu","address":")" + up.address() +
                                  R"(","online":true,"players":0,"maxPlayers":50,"latencyMs":0,"motd":"Merhaba dünya",)"
                                  R"("iconUrl":"data:image/png;base64,iVBORw0KGgo="})"));
    // The answer's keys in their order.
    EXPECT_TRUE(page_call("server_status", R"({"address":")" + up.address() + R"("})").value.starts_with(
        R"({"name":"Zorvanta","address":")" + up.address() + R"(","online":true,"players":0,"maxPlayers":50,"latencyMs":)"));

    std::uint16_t closed = 0;
    { closed = zr_testkit::StandInPingServer(zr_testkit::PingBehaviour::Silent, "").port(); }
    const auto gone = "127.0.0.1:" + std::to_string(closed);
    EXPECT_EQ(page_call("server_status", R"({"address":")" + gone + R"("})").value,
              R"({"name":"Zorvanta","address":")" + gone +
                  R"(","online":false,"players":0,"maxPlayers":0,"latencyMs":null,"motd":null,"iconUrl":null})");

    // Without an address: the built-in server when the content index names none...
    server::set_server_status_settings({up.address()});
    auto fallback = json::parse(page_call("server_status", "{}").value);
    EXPECT_EQ(fallback.at("name"), "Zorvanta");
    EXPECT_EQ(fallback.at("address"), up.address());
    EXPECT_TRUE(fallback.at("online").get<bool>());

    // ...else the index's featured server, under the page's name when it gives one.
    zr_testkit::StandInPingServer featured(zr_testkit::PingBehaviour::Modern, R"({"players":{"online":7,"max":9}})");
    auto content = std::make_shared<ListedServers>();
    content->servers = {{"Lobi", "127.0.0.1:1", std::nullopt, false},
                        {" Zorvanta Ağı ", " 127.0.0.1 ", featured.port(), true}};
    l.app_state->content = content;
    auto chosen = json::parse(page_call("server_status", "{}").value);
    EXPECT_EQ(chosen.at("name"), "Zorvanta Ağı");
    EXPECT_EQ(chosen.at("address"), featured.address());
    EXPECT_EQ(chosen.at("players"), 7);
    auto named = json::parse(page_call("server_status", R"({"name":"","address":null})").value);
    EXPECT_EQ(named.at("name"), "");
    EXPECT_EQ(named.at("address"), featured.address());
    l.app_state->content = nullptr;
    server::set_server_status_settings({});
}

// A version whose game arguments carry the quick-play rules named.
std::string version_with_rules(const std::vector<std::string>& features) {
    json game = json::array({"--username", "${auth_player_name}"});
    for (const auto& feature : features)
        game.push_back({{"rules", {{{"action", "allow"}, {"features", {{feature, true}}}}}}, {"value", {"--" + feature}}});
    return json{{"id", "1.21.4"}, {"type", "release"}, {"mainClass", "a.Main"}, {"arguments", {{"game", game}, {"jvm", json::array()}}}}
        .dump();
}

TEST(PlayCommands, ResumeTargetOfAnInstance) {
    auto& l = launcher();
    const auto data = l.app_state->data_dir();
    zr_mc::instance::Instance instance;
    instance.id = "r";
    instance.name = "Devam";
    instance.mc_version = "1.21.4";
    zr_testkit::write_file(data / "instances/r/instance.json", zr_mc::instance::write_instance(instance).value());
    const auto game = data / "instances/r/minecraft";
    zr_mc::nbt::Compound level;
    level.set("LevelName", zr_mc::nbt::Value{std::string("Köy")});
    level.set("LastPlayed", zr_mc::nbt::Value{std::int64_t{1'765'972'800'000}});
    zr_mc::nbt::Document document;
    document.root.set("Data", zr_mc::nbt::Value{std::move(level)});
    const auto bytes = zr_mc::nbt::write_document(document).value();
    zr_testkit::write_file(game / "saves/koy/level.dat", std::string(bytes.begin(), bytes.end()));

    // The version never installed: nothing to resume, and no error.
    EXPECT_EQ(page_call("resume_target", R"({"instanceId":"r"})").value, "null");
    const auto version_file =
        zr_mc::paths::version_json_path(zorvanta_launcher_lib::commands::launch::launch_game_paths(*l.app_state).data_dir,
                                        "1.21.4")
            .value();
    // Only the multiplayer rule (as before 1.20): nothing to resume.
    zr_testkit::write_file(version_file, version_with_rules({"is_quick_play_multiplayer"}));
    EXPECT_EQ(page_call("resume_target", R"({"instanceId":"r"})").value, "null");

    zr_testkit::write_file(version_file, version_with_rules({"is_quick_play_singleplayer", "is_quick_play_multiplayer"}));
    auto answer = page_call("resume_target", R"({"instanceId":"r"})");
    ASSERT_TRUE(answer.ok) << answer.value;
    EXPECT_EQ(json::parse(answer.value),
              json::parse(R"({"kind":"world","name":"Köy","lastPlayedAt":"2025-12-17T12:00:00Z","iconUrl":null,)"
                          R"("quickPlay":{"kind":"singleplayer","world":"koy"}})"));

    // A later session the launcher captured joined a server: that comes first now. A log of an
    // instance whose id only starts the same is not this one's.
    zr_testkit::write_file(data / "logs/game-r-20261218-000000.log", "Connecting to a.example, 25565\n");
    zr_testkit::write_file(data / "logs/game-r-2-20261219-000000.log", "Connecting to b.example, 25565\n");
    auto server = page_call("resume_target", R"({"instanceId":"r"})");
    ASSERT_TRUE(server.ok) << server.value;
    EXPECT_NE(server.value.find(R"("kind":"server")"), std::string::npos) << server.value;
    EXPECT_NE(server.value.find("a.example"), std::string::npos) << server.value;
    std::error_code ignored;
    std::filesystem::remove_all(data / "logs", ignored);

    auto unknown = page_call("resume_target", R"({"instanceId":"nope"})");
    EXPECT_FALSE(unknown.ok);
    EXPECT_FALSE(page_call("resume_target", R"({"instanceId":"../r"})").ok);
}

TEST(FeaturedServer, PicksTheFeaturedEntryElseTheFirst) {
    using Entry = state::ContentServer;
    struct Case {
        const char* name;
        std::vector<Entry> servers;
        std::optional<std::pair<std::string, std::string>> chosen;
    };
    const Case cases[] = {
        {"no list", {}, std::nullopt},
        {"none featured", {{"A", "a.example", std::nullopt, false}, {"B", "b.example", std::nullopt, false}},
         std::pair<std::string, std::string>{"A", "a.example"}},
        {"featured blank", {{"A", "  ", std::nullopt, true}, {"B", "b.example", std::nullopt, false}}, std::nullopt},
        {"port added", {{"A", "a.example", 25570, true}}, std::pair<std::string, std::string>{"A", "a.example:25570"}},
        {"own port kept", {{"A", "a.example:25566", 25570, true}},
         std::pair<std::string, std::string>{"A", "a.example:25566"}},
        {"blank name", {{" ", " a.example ", 25570, false}}, std::pair<std::string, std::string>{"a.example", "a.example:25570"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(server::choose_featured_server(c.servers), c.chosen);
    }
}

}  // namespace

namespace {

// A 1×1 PNG.
const unsigned char tiny_png[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99, 0x3d,
    0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST(PlayCommands, ScreenshotCopyAndFastPacksFromThePage) {
    launcher();
    namespace sc = zorvanta_launcher_lib::shot_copy;
    // No game runs: the setting only waits for the next launch.
    EXPECT_EQ(page_call("game_copy_screenshots", R"({"enabled":true})").value, "null");
    EXPECT_FALSE(page_call("game_copy_screenshots", R"({"enabled":"yes"})").ok);

    // A running game's folder is watched, and a new screenshot reaches the clipboard.
    const auto game = launcher().temp.path() / "shots-game";
    auto sink = std::make_shared<std::function<void(const zorvanta_launcher_lib::commands::launch::LaunchEventView&)>>(
        [](const zorvanta_launcher_lib::commands::launch::LaunchEventView&) {});
    std::thread([&] { sc::shot_copy().register_game(game, 9001, sink, false); }).join();
    ASSERT_EQ(sc::shot_copy().sessions().size(), 1u);
    EXPECT_FALSE(sc::shot_copy().sessions()[0].watching);
    EXPECT_EQ(page_call("game_copy_screenshots", R"({"enabled":true})").value, "null");
    EXPECT_TRUE(sc::shot_copy().sessions()[0].watching);
    zr_testkit::write_file(game / "screenshots" / "2026-12-18_00.40.00.png",
                           std::string(reinterpret_cast<const char*>(tiny_png), sizeof tiny_png));
    bool copied = false;
    auto app = zr_shell::App::current();
    for (int attempt = 0; attempt < 50 && !copied; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        app->run_on_main_and_wait([&] {
            copied = gtk_clipboard_wait_is_image_available(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
        });
    }
    EXPECT_TRUE(copied);
    EXPECT_EQ(page_call("game_copy_screenshots", R"({"enabled":false})").value, "null");
    EXPECT_FALSE(sc::shot_copy().sessions()[0].watching);
    sc::forget_game(9001);
    EXPECT_TRUE(sc::shot_copy().sessions().empty());

    EXPECT_EQ(page_call("fast_packs_configure", R"({"enabled":false})").value, "null");
    EXPECT_EQ(state::read_switch_file(launcher().app_state->data_dir() / "fast-packs.json"), std::make_pair(false, false));
    EXPECT_EQ(page_call("fast_packs_state", R"({"instanceId":null})").value,
              R"({"shown":false,"official":true,"available":true})");
    page_call("fast_packs_configure", R"({"enabled":true})");
}

}  // namespace

// Play from the page's road: a loopback stand-in of the version servers, an offline account, a
// fresh data folder and the stand-in game run by a real JVM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <sstream>
#include <mutex>
#include <thread>

#include "aot/aot.hpp"
#include "commands/java/service.hpp"
#include "commands/launch/run.hpp"
#include "commands/modhealth/duplicates.hpp"
#include "commands/versions/switch.hpp"
#include "prepare/worker.hpp"
#include "error/cmd_error.hpp"
#include "state/app_state.hpp"
#include "zr_auth/manager.hpp"
#include "zr_mc/launch/crash/store.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.java.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.launch.hpp"
#include "zr_api/types/zr_mc.loaders.hpp"
#include "zr_shell/app.hpp"
#include "zr_testkit/env.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/log_capture.hpp"
#include "zr_testkit/page_road.hpp"
#include "zr_testkit/stand_in_server.hpp"
#include "zr_testkit/temp_dir.hpp"

#include "../mod_jar.hpp"
#include "overlay/mod_install.hpp"
#include "overlay/settings.hpp"
#include "overlay/switches.hpp"
#include "play_stand_in.hpp"

namespace {

namespace fs = std::filesystem;
namespace state = zorvanta_launcher_lib::state;
namespace java = zorvanta_launcher_lib::commands::java;
using nlohmann::json;
using zr_testkit::page_call;

using zr_play_stand_in::serve_version;
using zr_play_stand_in::write_instance;

std::vector<json> events_of(const zr_testkit::PageAnswer& answer) {
    std::vector<json> events;
    for (const auto& message : answer.messages) events.push_back(json::parse(message));
    return events;
}

// The event types in order, a run of progress events counted once.
std::vector<std::string> types_of(const std::vector<json>& events) {
    std::vector<std::string> types;
    for (const auto& event : events) {
        auto type = event.at("type").get<std::string>();
        if (type == "progress" && !types.empty() && types.back() == "progress") continue;
        types.push_back(type);
    }
    return types;
}

const json* find_event(const std::vector<json>& events, std::string_view type) {
    for (const auto& event : events)
        if (event.at("type") == type) return &event;
    return nullptr;
}

std::string play_args(const std::string& instance) {
    return R"({"instanceId":")" + instance +
           R"(","autoJoin":false,"settings":{"concurrentDownloads":8,"verifyFiles":false},"onEvent":$channel})";
}

json instance_json(const fs::path& data, const std::string& id) {
    return json::parse(zr_testkit::read_file(data / "instances" / id / "instance.json"));
}

void wait_for_registration(state::AppState& app_state) {
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard lock(app_state.preparing_launch_mutex);
            if (app_state.preparing_launch) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The events of a launch driven without the page.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<json> events;
    bool closed = false;

    zorvanta_launcher_lib::commands::launch::EventSink sink() {
        return std::make_shared<std::function<void(const zorvanta_launcher_lib::commands::launch::LaunchEventView&)>>(
            [this](const zorvanta_launcher_lib::commands::launch::LaunchEventView& event) {
                std::lock_guard lock(mutex);
                events.push_back(json::parse(to_json_text(event)));
            });
    }
    std::function<void()> closer() {
        return [this] {
            std::lock_guard lock(mutex);
            closed = true;
            changed.notify_all();
        };
    }
    bool wait_closed(std::chrono::seconds longest) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, longest, [this] { return closed; });
    }
    std::vector<std::string> types() {
        std::lock_guard lock(mutex);
        return types_of(events);
    }
};

constexpr auto until_the_game_ends = std::chrono::milliseconds(15000);

TEST(PlayEndToEnd, InstallsStartsFollowsTheGameAndReportsItsEnd) {
    zorvanta_launcher_lib::error::set_language_probe([] { return true; });
    zr_testkit::TempDir temp;
    const auto data = temp.path() / "data";
    auto created = state::AppState::create(data, {"1.0", {}});
    ASSERT_TRUE(created) << created.error();
    auto app_state = *created;
    zr_testkit::page_road_app()->manage(app_state);

    zr_testkit::StandInServer server;
    const auto played = serve_version(server, "stand-1", {"print:hello", "event:INFO:Sound engine started", "sleep:2200", "exit:0"});
    const auto broken = serve_version(server, "stand-crash", {"print:starting", "report"});
    const auto slow = serve_version(server, "stand-slow", {"exit:0"}, std::chrono::milliseconds(4000));
    const auto opening = serve_version(server, "stand-hang", {"print:loading", "hang"});
    zr_play_stand_in::serve_manifest(server, {played, broken, slow, opening});
    zr_play_stand_in::use_stand_in_servers(app_state, server);
    write_instance(data, "play", "stand-1");
    write_instance(data, "broken", "stand-crash");
    write_instance(data, "slow", "stand-slow");
    write_instance(data, "opening", "stand-hang");
    write_instance(data, "gone-java", "stand-1", (temp.path() / "no-java/bin/java").string());

    // No account yet: refused before anything is prepared, the same error as the last event.
    auto refused = page_call("launch_instance", play_args("play"));
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(json::parse(refused.value).at("code"), "HESAP-YOK");
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_EQ(json::parse(refused.messages[0]),
              (json{{"type", "error"}, {"code", "HESAP-YOK"}, {"message", "Add an account first to play (Settings > Accounts)."},
                    {"details", "no active account"}}));
    EXPECT_TRUE(server.requests().empty());

    ASSERT_TRUE(app_state->auth()->store().add_or_find_offline("Ece"));

    // A background run is under way: Play stops it first. A stand-in worker ends the run once
    // it is stopped.
    namespace prep = zorvanta_launcher_lib::prepare;
    auto prepare = std::make_shared<prep::Prepare>();
    zr_testkit::page_road_app()->manage(prepare);
    const zorvanta_launcher_lib::commands::CancelToken run_cancel, run_done;
    prepare->running = prep::Prepare::Run{"play", run_cancel, run_done};
    std::thread([prepare, run_cancel, run_done] {
        while (!run_cancel.is_cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        {
            std::lock_guard lock(prepare->mutex);
            prepare->running.reset();
        }
        run_done.cancel();
    }).detach();

    auto first = page_call("launch_instance", play_args("play"), until_the_game_ends);
    EXPECT_TRUE(run_cancel.is_cancelled());
    {
        // The game's end makes a background run due again.
        std::lock_guard lock(prepare->mutex);
        EXPECT_TRUE(prepare->pacing.next_run);
    }
    ASSERT_TRUE(first.ok) << first.value;
    EXPECT_EQ(first.value, "null");
    auto events = events_of(first);
    EXPECT_EQ(types_of(events),
              (std::vector<std::string>{"progress", "launching", "started", "windowShown", "newScreenshots", "exited"}));
    const auto* shots = find_event(events, "newScreenshots");
    ASSERT_NE(shots, nullptr);
    EXPECT_EQ(shots->at("count"), 4);
    EXPECT_EQ(shots->at("recent").size(), 3u);
    double percent = 0;
    for (const auto& event : events) {
        if (event.at("type") != "progress") continue;
        EXPECT_GE(event.at("percent").get<double>(), percent) << event;
        percent = event.at("percent").get<double>();
    }
    const auto* started = find_event(events, "started");
    ASSERT_NE(started, nullptr);
    EXPECT_TRUE(started->at("pid").is_number());
    EXPECT_TRUE(started->at("firstStart").get<bool>());
    EXPECT_EQ(started->at("account").at("name"), "Ece");
    const auto* exited = find_event(events, "exited");
    ASSERT_NE(exited, nullptr);
    EXPECT_EQ(exited->at("code"), 0);
    EXPECT_GE(exited->at("runtimeSecs").get<std::uint64_t>(), 2u);
    // The window showed and the game ended well: its time counts.
    const auto first_time = instance_json(data, "play").at("playTimeSecs").get<std::uint64_t>();
    EXPECT_GE(first_time, 2u);
    EXPECT_TRUE(instance_json(data, "play").contains("lastPlayedAt"));
    EXPECT_EQ(zr_testkit::read_file(data / "instances/play/minecraft/before.txt"), "play");
    EXPECT_EQ(zr_testkit::read_file(data / "instances/play/minecraft/after.txt"), "play");
    {
        std::lock_guard lock(app_state->running_games_mutex);
        EXPECT_TRUE(app_state->running_games.empty());
    }
    {
        std::lock_guard lock(app_state->preparing_launch_mutex);
        EXPECT_FALSE(app_state->preparing_launch.has_value());
    }

    // The instance's own Java is gone: the player is asked first, and no game starts.
    auto asked_java = page_call("launch_instance", play_args("gone-java"));
    ASSERT_TRUE(asked_java.ok) << asked_java.value;
    EXPECT_EQ(asked_java.value, "null");
    auto java_events = events_of(asked_java);
    ASSERT_FALSE(java_events.empty());
    EXPECT_EQ(java_events.back().at("type"), "javaMismatch");
    EXPECT_EQ(java_events.back().at("problem"), "missing");
    EXPECT_EQ(java_events.back().at("instanceId"), "gone-java");
    EXPECT_EQ(find_event(java_events, "started"), nullptr);

    // A crash: the crash view, then the exit; no play time for a game whose window never showed.
    auto crash = page_call("launch_instance", play_args("broken"), until_the_game_ends);
    ASSERT_TRUE(crash.ok) << crash.value;
    auto crash_events = events_of(crash);
    EXPECT_EQ(types_of(crash_events),
              (std::vector<std::string>{"progress", "launching", "started", "crashed", "newScreenshots", "exited"}));
    const auto* crashed = find_event(crash_events, "crashed");
    ASSERT_NE(crashed, nullptr);
    EXPECT_EQ(crashed->at("instanceId"), "broken");
    ASSERT_TRUE(crashed->at("crashReport").is_string()) << *crashed;
    EXPECT_TRUE(crashed->at("crashReport").get<std::string>().ends_with("crash-2025-01-31_12.34.56-client.txt"));
    EXPECT_FALSE(crashed->at("title").get<std::string>().empty());
    EXPECT_EQ(instance_json(data, "broken").value("playTimeSecs", 0), 0);
    auto crashes = zr_mc::launch::crash::load_crash_store(data);
    ASSERT_TRUE(crashes.contains("broken"));
    EXPECT_FALSE(crashes.at("broken").resolved);

    // Cancel while the game is still opening: the launch ran, and the game is closed.
    auto opened = page_call("launch_instance", play_args("opening"));
    ASSERT_TRUE(opened.ok) << opened.value;
    EXPECT_EQ(opened.value, "null");
    EXPECT_EQ(types_of(events_of(opened)).back(), "started");
    EXPECT_EQ(page_call("launch_cancel").value, "null");
    bool closed = false;
    for (int i = 0; i < 500 && !closed; ++i) {
        {
            std::lock_guard lock(app_state->running_games_mutex);
            closed = app_state->running_games.empty();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(closed);
    // Closed at the player's word: not a crash.
    EXPECT_FALSE(zr_mc::launch::crash::load_crash_store(data).contains("opening"));

    // Play again while a launch is still being prepared: the newer one cancels it and runs.
    {
        auto runtime = zr_rt::Runtime::create({}).value();
        Recorder older, newer;
        zorvanta_launcher_lib::commands::launch::LaunchSettings settings{8, false};
        std::expected<void, zorvanta_launcher_lib::error::CmdError> older_answer;
        std::thread first([&] {
            older_answer = zr_rt::block_on(*runtime, zorvanta_launcher_lib::commands::launch::play(
                                                         "slow", false, settings, older.sink(), older.closer()));
        });
        wait_for_registration(*app_state);
        auto newer_answer = zr_rt::block_on(
            *runtime, zorvanta_launcher_lib::commands::launch::play("play", false, settings, newer.sink(), newer.closer()));
        first.join();
        EXPECT_TRUE(older_answer.has_value());
        EXPECT_EQ(older.types().back(), "cancelled");
        ASSERT_TRUE(newer_answer.has_value()) << newer_answer.error().details;
        ASSERT_TRUE(newer.wait_closed(std::chrono::seconds(15)));
        EXPECT_EQ(newer.types(), (std::vector<std::string>{"progress", "launching", "started", "windowShown", "exited"}));
        std::lock_guard lock(app_state->preparing_launch_mutex);
        EXPECT_FALSE(app_state->preparing_launch.has_value());
        runtime->shutdown();
    }

    // Cancelled while its files download: no game, the `cancelled` event last, a null answer, and
    // the launch no longer registered.
    std::thread canceller([&] {
        wait_for_registration(*app_state);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        zorvanta_launcher_lib::commands::launch::cancel_launch();
    });
    const auto asked = std::chrono::steady_clock::now();
    auto cancelled = page_call("launch_instance", play_args("slow"), std::chrono::milliseconds(3000));
    canceller.join();
    ASSERT_TRUE(cancelled.ok) << cancelled.value;
    EXPECT_EQ(cancelled.value, "null");
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(3500));
    auto cancelled_types = types_of(events_of(cancelled));
    ASSERT_FALSE(cancelled_types.empty());
    EXPECT_EQ(cancelled_types.back(), "cancelled");
    EXPECT_EQ(std::ranges::count(cancelled_types, "started"), 0);
    {
        std::lock_guard lock(app_state->preparing_launch_mutex);
        EXPECT_FALSE(app_state->preparing_launch.has_value());
    }

    // The servers gone: the kept manifest serves, and the installed game starts.
    server.stop();
    auto offline = page_call("launch_instance", play_args("play"), until_the_game_ends);
    ASSERT_TRUE(offline.ok) << offline.value;
    auto offline_events = events_of(offline);
    auto offline_types = types_of(offline_events);
    EXPECT_EQ(offline_types, (std::vector<std::string>{"progress", "launching", "started", "windowShown", "exited"}));
    EXPECT_FALSE(find_event(offline_events, "started")->at("firstStart").get<bool>());
    EXPECT_GT(instance_json(data, "play").at("playTimeSecs").get<std::uint64_t>(), first_time);

    // A world held open by another process: the page is told so, and "Devam et" into it is
    // refused before anything is prepared.
    const auto world = data / "instances/play/minecraft/saves/w";
    zr_testkit::write_file(world / "session.lock", "x");
    auto free_world = page_call("game_world_open", R"({"instanceId":"play","world":"w"})");
    EXPECT_EQ(free_world.value, R"({"open":false,"account":null})");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int own = ::open((world / "session.lock").c_str(), O_RDWR);
        ::flock(own, LOCK_EX);
        (void)::write(ready[1], "x", 1);
        ::sleep(30);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    auto held = page_call("game_world_open", R"({"instanceId":"play","world":"w"})");
    EXPECT_EQ(held.value, R"({"open":true,"account":null})");
    auto outside = page_call("game_world_open", R"({"instanceId":"play","world":"../play/minecraft/saves/w"})");
    EXPECT_EQ(outside.value, R"({"open":false,"account":null})");
    auto into_open_world = page_call(
        "launch_instance",
        R"({"instanceId":"play","autoJoin":false,"settings":{"concurrentDownloads":8,"verifyFiles":false,)"
        R"("quickPlay":{"kind":"singleplayer","world":"w"}},"onEvent":$channel})");
    EXPECT_FALSE(into_open_world.ok);
    EXPECT_EQ(json::parse(into_open_world.value).at("code"), "DUNYA-ACIK");
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    auto fits = page_call("game_memory_fits", R"({"instanceId":"play"})");
    EXPECT_TRUE(fits.ok);
    EXPECT_TRUE(fits.value == "true" || fits.value == "false") << fits.value;
    auto unknown = page_call("game_memory_fits", R"({"instanceId":"nope"})");
    EXPECT_FALSE(unknown.ok);

    // A desktop shortcut for the instance, its picture from the page.
    {
        zr_testkit::ScopedEnv home("HOME", temp.path().string());
        zr_testkit::ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
        zr_testkit::ScopedEnv appimage("APPIMAGE", "/opt/Zorvanta.AppImage");
        zr_testkit::write_file(temp.path() / ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
        auto made = page_call("instance_shortcut_create", R"({"instanceId":"play","iconPng":"  aGVsbG8=\n"})");
        ASSERT_TRUE(made.ok) << made.value;
        EXPECT_EQ(made.value, R"({"fileName":"play.desktop"})");
        const auto text = zr_testkit::read_file(temp.path() / "Desktop/play.desktop");
        EXPECT_NE(text.find("\nExec=\"/opt/Zorvanta.AppImage\" \"zorvanta://play/play\"\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\nIcon=" + (data / "shortcuts/play.png").string() + "\n"), std::string::npos) << text;
        EXPECT_EQ(zr_testkit::read_file(data / "shortcuts/play.png"), "hello");
        auto bad = page_call("instance_shortcut_create", R"({"instanceId":"play","iconPng":"not base64!"})");
        EXPECT_FALSE(bad.ok);
        EXPECT_EQ(json::parse(bad.value).at("code"), "KISAYOL");
        EXPECT_TRUE(json::parse(bad.value).at("details").get<std::string>().starts_with("icon: ")) << bad.value;
    }

    java::install_service(nullptr);
}

// A Java 25 or newer on this computer, with its javac and jar; none when there is no such JDK.
std::optional<fs::path> java25_home() {
    std::error_code ec;
    for (fs::directory_iterator it("/usr/lib/jvm", ec), end; !ec && it != end; it.increment(ec)) {
        const auto home = it->path();
        if (!fs::exists(home / "bin/javac") || !fs::exists(home / "bin/jar") || !fs::exists(home / "release")) continue;
        const auto release = zr_testkit::read_file(home / "release");
        const auto at = release.find("JAVA_VERSION=\"");
        if (at == std::string::npos) continue;
        if (std::atoi(release.c_str() + at + 14) >= 25) return home;
    }
    return std::nullopt;
}

int run_tool(const std::vector<std::string>& argv) {
    std::string line;
    for (const auto& word : argv) line += "'" + word + "' ";
    return std::system(line.c_str());
}

// A Fabric-shaped entry in a jar: it writes the JVM's own arguments and class path into the game
// folder ("jvm-args.txt"), then hands over to the stand-in game.
fs::path knot_jar(const fs::path& java_home, const fs::path& folder) {
    const auto sources = folder / "src";
    const auto classes = folder / "classes";
    zr_testkit::write_file(sources / "KnotClient.java", R"(package net.fabricmc.loader.impl.launch.knot;
import java.nio.file.*;
import java.util.*;
public final class KnotClient {
    public static void main(String[] args) throws Exception {
        List<String> lines = new ArrayList<>(java.lang.management.ManagementFactory.getRuntimeMXBean().getInputArguments());
        lines.add("classpath=" + System.getProperty("java.class.path"));
        Files.write(Path.of("jvm-args.txt"), lines);
        Class.forName("StandInGame").getMethod("main", String[].class).invoke(null, (Object) args);
    }
}
)");
    fs::create_directories(classes);
    fs::copy(zr_testkit::stand_in_game().classes, classes, fs::copy_options::recursive);
    EXPECT_EQ(run_tool({(java_home / "bin/javac").string(), "-d", classes.string(), (sources / "KnotClient.java").string()}), 0);
    const auto jar = folder / "knot.jar";
    EXPECT_EQ(run_tool({(java_home / "bin/jar").string(), "cf", jar.string(), "-C", classes.string(), "."}), 0);
    return jar;
}

std::vector<std::string> jvm_args_of(const fs::path& game_folder) {
    std::vector<std::string> lines;
    std::istringstream text(zr_testkit::read_file(game_folder / "jvm-args.txt"));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

bool has_prefix(const std::vector<std::string>& lines, std::string_view prefix) {
    return std::ranges::any_of(lines, [&](const std::string& line) { return line.starts_with(prefix); });
}

// Plays an instance straight through the launch run, with its own application state, and
// waits for the game's end.
// Plays `id` until its game ends; the launch events it sent land in `seen` when given.
void play_to_the_end(const std::shared_ptr<state::AppState>& app_state, zr_rt::Runtime& runtime, const std::string& id,
                     std::vector<json>* seen = nullptr,
                     std::shared_ptr<zorvanta_launcher_lib::commands::launch::LaunchTimings> timings = nullptr) {
    Recorder recorder;
    zorvanta_launcher_lib::commands::launch::LaunchSettings settings{8, false};
    if (!timings) timings = std::make_shared<zorvanta_launcher_lib::commands::launch::LaunchTimings>();
    auto ran = zr_rt::block_on(runtime, zorvanta_launcher_lib::commands::launch::run_launch(
                                            app_state, id, false, settings, recorder.sink(), recorder.closer(), {},
                                            timings));
    ASSERT_TRUE(ran.has_value()) << ran.error().details;
    ASSERT_TRUE(recorder.wait_closed(std::chrono::seconds(30)));
    EXPECT_EQ(recorder.types().back(), "exited");
    if (seen) {
        std::lock_guard lock(recorder.mutex);
        *seen = recorder.events;
    }
}

namespace prep = zorvanta_launcher_lib::prepare;

// A launcher state of its own, with an offline account and a runtime, for the tests that drive
// the launch run without the page.
struct OwnLauncher {
    zr_testkit::TempDir temp;
    fs::path data = temp.path() / "data";
    std::shared_ptr<state::AppState> app_state;
    std::shared_ptr<zr_rt::Runtime> runtime;

    OwnLauncher() {
        zorvanta_launcher_lib::error::set_language_probe([] { return true; });
        app_state = state::AppState::create(data, {"1.0", {}}).value();
        runtime = zr_rt::Runtime::create({}).value();
        EXPECT_TRUE(app_state->auth()->store().add_or_find_offline("Ece"));
    }
    ~OwnLauncher() {
        zr_log::set_sink(nullptr);
        runtime->shutdown();
        java::install_service(nullptr);
    }
};

// The background preparation's worker on a computer that lets it go, made due at once rather
// than after its delays.
struct BackgroundWorker {
    std::shared_ptr<prep::Prepare> prepare = std::make_shared<prep::Prepare>();
    zr_rt::JoinHandle<void> task;

    BackgroundWorker(zr_rt::Runtime& runtime, const std::shared_ptr<state::AppState>& app_state) {
        prepare->probe = [] {
            prep::SystemProbe free;
            free.power_saver = prep::SystemProbe::Answer::No;
            free.metered = prep::SystemProbe::Answer::No;
            free.cost_confirmed = true;
            return free;
        };
        task = zr_rt::spawn(runtime.executor(), prep::run_worker(prepare, app_state), "background preparation");
    }
    void prepare_now(const std::string& instance) {
        std::lock_guard lock(prepare->mutex);
        prepare->settings = {true, instance};
        prepare->pacing.next_run = prep::Prepare::Clock::now();
        prep::wake_locked(*prepare);
    }
    bool wait_running(bool running) {
        for (int i = 0; i < 1000; ++i) {
            {
                std::lock_guard lock(prepare->mutex);
                if (prepare->running.has_value() == running) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void close(zr_rt::Runtime& runtime) {
        prep::close(*prepare);
        zr_rt::block_on(runtime, task.join());
    }
};

bool wait_for_line(zr_testkit::LogCapture& log, std::string_view text) {
    for (int i = 0; i < 1500 && !log.contains(text); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return log.contains(text);
}

// A preparation in the background installs the chosen instance, so that its Play downloads
// nothing but the manifest; the next run finds nothing to do.
TEST(PlayEndToEnd, BackgroundPreparationFillsTheStoreAheadOfPlay) {
    OwnLauncher own;
    const auto& [data, app_state, runtime] = std::tie(own.data, own.app_state, own.runtime);
    zr_testkit::StandInServer server;
    zr_play_stand_in::serve_manifest(server, {serve_version(server, "stand-ahead", {"print:hello", "exit:0"})});
    zr_play_stand_in::use_stand_in_servers(app_state, server);
    write_instance(data, "ahead", "stand-ahead", std::nullopt, zr_play_stand_in::Hooks::None);
    auto log = zr_testkit::LogCapture::install("debug");

    BackgroundWorker worker(*runtime, app_state);
    worker.prepare_now("ahead");
    ASSERT_TRUE(wait_for_line(*log, "background preparation ended instance=ahead outcome=Ready"))
        << testing::PrintToString(log->lines());
    EXPECT_TRUE(fs::exists(data / "instances/ahead/.launcher/installed.json"));
    EXPECT_EQ(to_json_text(prep::status_of(worker.prepare.get())), R"({"state":"idle"})");
    {
        std::lock_guard lock(worker.prepare->mutex);
        EXPECT_FALSE(worker.prepare->pacing.next_run);
    }
    const auto prepared_requests = server.requests().size();
    EXPECT_GT(prepared_requests, 2u);

    worker.prepare_now("ahead");
    EXPECT_TRUE(wait_for_line(*log, "background preparation: nothing to do instance=ahead"));
    play_to_the_end(app_state, *runtime, "ahead");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), prepared_requests + 1);
    EXPECT_EQ(requests.back().path(), "/mc/game/version_manifest_v2.json");

    worker.close(*runtime);
}

// A run under way gives way: a deletion of another instance leaves it, the deletion of its own
// instance and a Play stop it within the wait, and neither leaves the instance marked ready.
TEST(PlayEndToEnd, BackgroundPreparationGivesWayToPlayAndDeletion) {
    OwnLauncher own;
    const auto& [data, app_state, runtime] = std::tie(own.data, own.app_state, own.runtime);
    zr_testkit::StandInServer server;
    zr_play_stand_in::serve_manifest(
        server, {serve_version(server, "stand-long", {"exit:0"}, std::chrono::milliseconds(20000))});
    zr_play_stand_in::use_stand_in_servers(app_state, server);
    write_instance(data, "long", "stand-long", std::nullopt, zr_play_stand_in::Hooks::None);
    auto log = zr_testkit::LogCapture::install("info");
    BackgroundWorker worker(*runtime, app_state);

    worker.prepare_now("long");
    ASSERT_TRUE(worker.wait_running(true));
    zr_rt::block_on(*runtime, prep::stop_for_instance(worker.prepare, "other"));
    {
        std::lock_guard lock(worker.prepare->mutex);
        EXPECT_TRUE(worker.prepare->running.has_value());
    }
    auto began = std::chrono::steady_clock::now();
    zr_rt::block_on(*runtime, prep::stop_for_instance(worker.prepare, "long"));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
    EXPECT_TRUE(log->contains("background preparation stopped for a deletion"));
    EXPECT_TRUE(wait_for_line(*log, "background preparation ended instance=long outcome=Stopped"))
        << testing::PrintToString(log->lines());

    log->clear();
    worker.prepare_now("long");
    ASSERT_TRUE(worker.wait_running(true));
    began = std::chrono::steady_clock::now();
    zr_rt::block_on(*runtime, prep::stop_for_launch(worker.prepare));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
    EXPECT_TRUE(log->contains("background preparation stopped for a launch")) << testing::PrintToString(log->lines());
    EXPECT_TRUE(wait_for_line(*log, "outcome=Stopped"));
    EXPECT_FALSE(fs::exists(data / "instances/long/.launcher/installed.json"));
    {
        // A stopped run sets no new attempt.
        std::lock_guard lock(worker.prepare->mutex);
        EXPECT_FALSE(worker.prepare->pacing.next_run);
    }
    worker.close(*runtime);
}

// A version switch cut short is settled before anything is prepared, by Play and by the
// background preparation alike: a journal that does not read is set aside, and the start goes on.
TEST(PlayEndToEnd, AnUnfinishedVersionSwitchComesBeforeThePreparation) {
    OwnLauncher own;
    const auto& [data, app_state, runtime] = std::tie(own.data, own.app_state, own.runtime);
    zr_testkit::StandInServer server;
    zr_play_stand_in::serve_manifest(server, {serve_version(server, "stand-half", {"exit:0"})});
    zr_play_stand_in::use_stand_in_servers(app_state, server);
    auto set_aside = [](const fs::path& game) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(game / ".zorvanta", error))
            if (entry.path().filename().string().starts_with("version-switch.corrupt-")) return true;
        return false;
    };
    for (const char* id : {"half", "half-bg"}) {
        write_instance(data, id, "stand-half", std::nullopt, zr_play_stand_in::Hooks::None);
        zr_testkit::write_file(
            zorvanta_launcher_lib::commands::versions::switch_journal_path(data / "instances" / id / "minecraft"), "{}");
    }
    auto log = zr_testkit::LogCapture::install("info");

    BackgroundWorker worker(*runtime, app_state);
    worker.prepare_now("half-bg");
    EXPECT_TRUE(wait_for_line(*log, "background preparation ended instance=half-bg"))
        << testing::PrintToString(log->lines());
    const auto half_bg = data / "instances/half-bg/minecraft";
    EXPECT_FALSE(fs::exists(zorvanta_launcher_lib::commands::versions::switch_journal_path(half_bg)));
    EXPECT_TRUE(set_aside(half_bg));
    worker.close(*runtime);

    Recorder recorder;
    zorvanta_launcher_lib::commands::launch::LaunchSettings settings{8, false};
    auto ran = zr_rt::block_on(*runtime, zorvanta_launcher_lib::commands::launch::run_launch(
                                              app_state, "half", false, settings, recorder.sink(), recorder.closer(), {},
                                              std::make_shared<zorvanta_launcher_lib::commands::launch::LaunchTimings>()));
    EXPECT_TRUE(ran.has_value());
    const auto half = data / "instances/half/minecraft";
    EXPECT_FALSE(fs::exists(zorvanta_launcher_lib::commands::versions::switch_journal_path(half)));
    EXPECT_TRUE(set_aside(half));
}

TEST(PlayEndToEnd, AheadOfTimeCacheRecordsThenUsesACache) {
    const auto java_home = java25_home();
    if (!java_home) GTEST_SKIP() << "no Java 25 here";
    OwnLauncher own;
    const auto& [data, app_state, runtime] = std::tie(own.data, own.app_state, own.runtime);
    zr_testkit::StandInServer server;
    const auto jar = knot_jar(*java_home, own.temp.path() / "knot");
    zr_play_stand_in::serve_manifest(
        server, {serve_version(server, "stand-fabric", {"print:hello", "exit:0"}, {},
                               {std::string(zr_mc::launch::aot::fabric_main_class), jar.string()})});
    zr_play_stand_in::use_stand_in_servers(app_state, server);
    write_instance(data, "fabric", "stand-fabric", (*java_home / "bin/java").string(), zr_play_stand_in::Hooks::None);
    const auto game_folder = data / "instances/fabric/minecraft";
    auto log = zr_testkit::LogCapture::install("info");

    // The cache switched off: the command as built, and no plan asked for.
    zorvanta_launcher_lib::aot::aot_cache_flag() = false;
    play_to_the_end(app_state, *runtime, "fabric");
    auto plain = jvm_args_of(game_folder);
    EXPECT_FALSE(has_prefix(plain, "-XX:AOT")) << plain.back();
    EXPECT_FALSE(log->contains("AOT cache plan"));
    // The installed class path ends with the client jar.
    ASSERT_TRUE(plain.back().starts_with("classpath=" + jar.string() + ":")) << plain.back();
    const fs::path client_jar = plain.back().substr(plain.back().rfind(':') + 1);
    EXPECT_EQ(client_jar.extension(), ".jar");

    // Switched on, the first start records: the recording options, the client jar named by its
    // property and no longer on the class path; its end reaches the cache's bookkeeping.
    zorvanta_launcher_lib::aot::aot_cache_flag() = true;
    play_to_the_end(app_state, *runtime, "fabric");
    auto training = jvm_args_of(game_folder);
    EXPECT_TRUE(log->contains("plan=train")) << testing::PrintToString(log->lines());
    EXPECT_TRUE(has_prefix(training, "-XX:AOTMode=record"));
    EXPECT_TRUE(has_prefix(training, "-XX:AOTConfiguration=" + (data / "cache/aot").string()));
    EXPECT_TRUE(has_prefix(training, "-Xlog:aot*=off,cds*=off"));
    EXPECT_TRUE(has_prefix(training, "-Dfabric.gameJarPath.client=" + client_jar.string()));
    EXPECT_FALSE(training.back().ends_with(client_jar.string())) << training.back();
    for (int i = 0; i < 500 && !log->contains("AOT training game ended"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(log->contains("AOT training game ended crashed=false recorded=true"))
        << testing::PrintToString(log->lines());

    // The end scheduled the cache's creation; once made, the next start uses it.
    bool created = false;
    for (int i = 0; i < 1200 && !created; ++i) {
        created = log->contains("AOT cache created") || log->contains("AOT cache creation failed");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(log->contains("AOT cache created")) << testing::PrintToString(log->lines());
    play_to_the_end(app_state, *runtime, "fabric");
    auto using_cache = jvm_args_of(game_folder);
    EXPECT_TRUE(log->contains("plan=use"));
    EXPECT_TRUE(has_prefix(using_cache, "-XX:AOTCache=" + (data / "cache/aot").string()));
    EXPECT_TRUE(has_prefix(using_cache, "-Xlog:aot*=off,cds*=off"));
    EXPECT_FALSE(has_prefix(using_cache, "-XX:AOTMode=record"));

    zorvanta_launcher_lib::aot::aot_cache_flag() = false;
}

// Fabric 0.16.0 for the stand-in version "stand-fab" on the stand-in: its loader list (a beta
// listed first), its profile and its Fabric-shaped loader jar. The jar's bytes.
std::string serve_stand_in_fabric(zr_testkit::StandInServer& server, const fs::path& knot_folder) {
    server.route("GET", "/fabric/v2/versions/loader/stand-fab",
                 zr_testkit::Response::json(R"([{"loader":{"version":"0.17.0-beta.1","stable":false}},)"
                                            R"({"loader":{"version":"0.16.0","stable":true}}])"));
    const auto java_home = fs::canonical(zr_testkit::stand_in_game().java).parent_path().parent_path();
    const auto jar = knot_jar(java_home, knot_folder);
    const auto jar_bytes = zr_testkit::read_file(jar);
    server.route("GET", "/maven/net/fabricmc/fabric-loader/0.16.0/fabric-loader-0.16.0.jar",
                 zr_testkit::Response::file(jar_bytes));
    // A profile of the shape the Fabric metadata service serves, its entry the Fabric-shaped jar.
    const json profile = {
        {"id", "fabric-loader-0.16.0-stand-fab"},
        {"inheritsFrom", "stand-fab"},
        {"releaseTime", "2026-08-17T10:00:00+0000"},
        {"time", "2026-08-17T10:00:00+0000"},
        {"type", "release"},
        {"mainClass", std::string(zr_mc::launch::aot::fabric_main_class)},
        {"arguments", {{"game", json::array()}, {"jvm", {"-DFabricMcEmu= net.minecraft.client.main.Main "}}}},
        {"libraries", {{{"name", "net.fabricmc:fabric-loader:0.16.0"},
                        {"url", server.url("/maven/")},
                        {"sha1", zr_play_stand_in::sha1_hex(jar_bytes)},
                        {"size", jar_bytes.size()}}}},
    };
    server.route("GET", "/fabric/v2/versions/loader/stand-fab/0.16.0/profile/json", zr_testkit::Response::json(profile.dump()));
    return jar_bytes;
}

// The stand-in game "stand-fab" with Fabric 0.16.0 on the stand-in, and a Fabric instance `id`
// of it without a loader version.
void serve_fabric_instance(OwnLauncher& own, zr_testkit::StandInServer& server, const std::string& id) {
    zr_play_stand_in::serve_manifest(server, {serve_version(server, "stand-fab", {"print:hello", "exit:0"})});
    zr_play_stand_in::use_stand_in_servers(own.app_state, server);
    serve_stand_in_fabric(server, own.temp.path() / "knot");
    write_instance(own.data, id, "stand-fab", std::nullopt, zr_play_stand_in::Hooks::None,
                   {zr_mc::loaders::LoaderKind::Fabric, std::nullopt});
}

// A Fabric instance without a loader version takes the first stable one the loader lists, and
// starts through the loader's profile: its main class runs, its library is on the class path.
// With the servers gone the installed profile and the kept list serve.
TEST(PlayEndToEnd, AFabricInstanceStartsThroughItsLoaderProfile) {
    OwnLauncher own;
    const auto& [data, app_state, runtime] = std::tie(own.data, own.app_state, own.runtime);
    zr_testkit::StandInServer server;
    serve_fabric_instance(own, server, "fab");
    const auto game_folder = data / "instances/fab/minecraft";
    const auto installed_jar = data / "libraries/net/fabricmc/fabric-loader/0.16.0/fabric-loader-0.16.0.jar";
    auto log = zr_testkit::LogCapture::install("info");
    zorvanta_launcher_lib::aot::aot_cache_flag() = false;

    play_to_the_end(app_state, *runtime, "fab");
    EXPECT_TRUE(log->contains("loader profile ready id=fabric-loader-0.16.0-stand-fab offline=false"))
        << testing::PrintToString(log->lines());
    const auto written = json::parse(zr_testkit::read_file(
        data / "versions/fabric-loader-0.16.0-stand-fab/fabric-loader-0.16.0-stand-fab.json"));
    EXPECT_EQ(written.at("inheritsFrom"), "stand-fab");
    EXPECT_EQ(json::parse(zr_testkit::read_file(data / "instances/fab/.launcher/installed.json")).at("versionId"),
              "fabric-loader-0.16.0-stand-fab");
    // jvm-args.txt is written by the profile's main class only.
    auto args = jvm_args_of(game_folder);
    ASSERT_FALSE(args.empty());
    EXPECT_NE(args.back().find(installed_jar.string()), std::string::npos) << args.back();

    server.stop();
    fs::remove(game_folder / "jvm-args.txt");
    log->clear();
    play_to_the_end(app_state, *runtime, "fab");
    // The kept manifest serves, so the start is not offline; the installed profile is kept as it is.
    EXPECT_TRUE(log->contains("loader profile ready id=fabric-loader-0.16.0-stand-fab offline=false"))
        << testing::PrintToString(log->lines());
    EXPECT_FALSE(log->contains("loader install failed"));
    EXPECT_TRUE(fs::exists(game_folder / "jvm-args.txt"));
}

// A pack instance whose older options.txt still has the pack mods' clashing keys: the first
// start stops with "keyClash" before the game, the next one of this run goes on. A copy the
// player undid while the instance's game ran is switched on again before the check.
TEST(PlayEndToEnd, AKeyClashIsAskedOnceAndACopyUndoneDuringTheGameIsBackBeforeTheCheck) {
    namespace modhealth = zorvanta_launcher_lib::commands::modhealth;
    OwnLauncher own;
    const auto& [data, app_state, runtime] = std::tie(own.data, own.app_state, own.runtime);
    zr_testkit::StandInServer server;
    serve_fabric_instance(own, server, "pack");
    auto record = instance_json(data, "pack");
    record["managedPack"] = {{"packId", "zorvanta"}, {"version", "7"}};
    zr_testkit::write_file(data / "instances/pack/instance.json", record.dump());
    const auto game_folder = data / "instances/pack/minecraft";
    zr_testkit::write_file(game_folder / "options.txt",
                           "key_key.wi_zoom.zoom:key.keyboard.v\nkey_key.voice_chat:key.keyboard.v\n");
    zr_testkit::write_file(game_folder / "mods/extra.jar.disabled",
                           zorvanta_launcher_lib::testing::jar_with(R"({"id":"extra","version":"1.0.0"})"));

    {
        std::lock_guard lock(app_state->running_games_mutex);
        app_state->running_games.push_back({.instance_id = "pack", .number = 99});
    }
    auto undone = zr_rt::block_on(*runtime, modhealth::undo_duplicates(app_state, modhealth::mod_health(), "pack",
                                                                      {"extra.jar"}));
    {
        std::lock_guard lock(app_state->running_games_mutex);
        app_state->running_games.clear();
    }
    ASSERT_TRUE(undone);
    EXPECT_FALSE(*undone) << "the game ran: the copy waits for the next start";
    EXPECT_TRUE(fs::exists(game_folder / "mods/extra.jar.disabled"));

    Recorder recorder;
    zorvanta_launcher_lib::commands::launch::LaunchSettings settings{8, false};
    auto ran = zr_rt::block_on(*runtime, zorvanta_launcher_lib::commands::launch::run_launch(
                                             app_state, "pack", false, settings, recorder.sink(), recorder.closer(), {},
                                             std::make_shared<zorvanta_launcher_lib::commands::launch::LaunchTimings>()));
    ASSERT_TRUE(ran) << ran.error().details;
    ASSERT_TRUE(recorder.wait_closed(std::chrono::seconds(30)));
    const auto types = recorder.types();
    EXPECT_EQ(types.back(), "keyClash") << testing::PrintToString(types);
    EXPECT_EQ(std::ranges::count(types, "launching"), 0) << testing::PrintToString(types);
    {
        std::lock_guard lock(recorder.mutex);
        const auto* clash = find_event(recorder.events, "keyClash");
        ASSERT_NE(clash, nullptr);
        ASSERT_EQ(clash->at("issues").size(), 1u) << clash->dump();
        EXPECT_EQ(clash->at("issues")[0].at("kind"), "keyClash");
        EXPECT_EQ(clash->at("issues")[0].at("keys")[0].at("to"), "key.keyboard.c");
    }
    EXPECT_TRUE(fs::exists(game_folder / "mods/extra.jar"));
    EXPECT_FALSE(fs::exists(game_folder / "jvm-args.txt"));

    std::vector<json> seen;
    play_to_the_end(app_state, *runtime, "pack", &seen);
    EXPECT_EQ(find_event(seen, "keyClash"), nullptr);
    EXPECT_TRUE(fs::exists(game_folder / "mods/extra.jar")) << "an undone copy is never turned off again";
}

// A Fabric game that wants the overlay gets Fabric API from Modrinth before it starts (the
// newest release for its game version), recorded in the instance's add-on index, and the
// overlay mod beside it.
TEST(PlayEndToEnd, AFabricGameWantingTheOverlayGetsFabricApiFromModrinth) {
    namespace ov = zorvanta_launcher_lib::overlay;
    OwnLauncher own;
    const auto& [data, app_state, runtime] = std::tie(own.data, own.app_state, own.runtime);
    zr_testkit::StandInServer server;
    zr_testkit::StandInServer modrinth{{.scheme = zr_testkit::Scheme::Https}};
    zr_play_stand_in::serve_manifest(server, {serve_version(server, "stand-fab", {"print:hello", "exit:0"})});
    zr_play_stand_in::use_stand_in_servers(app_state, server, &modrinth);
    serve_stand_in_fabric(server, own.temp.path() / "knot");

    const auto before = ov::overlay_hub().config();
    auto wanted = before;
    wanted.enabled = true;
    ov::apply_overlay_config(data, wanted);
    const auto overlay_jar = zorvanta_launcher_lib::testing::jar_with(R"({"id":"zorvanta-overlay","version":"2.1.0"})");
    server.route("GET", "/overlay/mod.jar", zr_testkit::Response::file(overlay_jar));
    ov::OverlayJar published;
    published.minecraft = "stand-fab";
    published.version = "2.1.0";
    published.fabric_api = true;
    published.file = ov::FileRef{"overlay/mod.jar", overlay_jar.size(), zr_play_stand_in::sha1_hex(overlay_jar),
                                 zr_play_stand_in::digest_hex(zr_net::hash::HashKind::Sha256, overlay_jar),
                                 {server.url("/overlay/mod.jar"), "https://127.0.0.1:1/overlay/mod.jar"}};
    ov::replace_published_overlay_jars({published});

    const auto api_jar = zorvanta_launcher_lib::testing::jar_with(R"({"id":"fabric-api","version":"0.92.2"})");
    modrinth.route("GET", "/files/fabric-api-0.92.2.jar", zr_testkit::Response::file(api_jar));
    const json version = {
        {"id", "Lbj6xUbG"}, {"project_id", "P7dR8mSH"}, {"name", "Fabric API 0.92.2"}, {"version_number", "0.92.2"},
        {"dependencies", json::array()}, {"game_versions", {"stand-fab"}}, {"version_type", "release"},
        {"loaders", {"fabric"}}, {"featured", true}, {"date_published", "2024-06-13T19:15:31Z"}, {"downloads", 7u},
        {"files", {{{"hashes", {{"sha1", zr_play_stand_in::sha1_hex(api_jar)},
                                {"sha512", zr_play_stand_in::digest_hex(zr_net::hash::HashKind::Sha512, api_jar)}}},
                    {"url", modrinth.url("/files/fabric-api-0.92.2.jar")}, {"filename", "fabric-api-0.92.2.jar"},
                    {"primary", true}, {"size", api_jar.size()}}}}};
    modrinth.route("GET", "/v2/project/P7dR8mSH/version", zr_testkit::Response::json(json::array({version}).dump()));

    write_instance(data, "fab", "stand-fab", std::nullopt, zr_play_stand_in::Hooks::None,
                   {zr_mc::loaders::LoaderKind::Fabric, std::nullopt});
    const auto game_folder = data / "instances/fab/minecraft";
    auto log = zr_testkit::LogCapture::install("info");
    zorvanta_launcher_lib::aot::aot_cache_flag() = false;
    play_to_the_end(app_state, *runtime, "fab");
    ov::replace_published_overlay_jars({});
    ov::apply_overlay_config(data, before);

    EXPECT_TRUE(log->contains("Fabric API installed for the in-game overlay")) << testing::PrintToString(log->lines());
    EXPECT_EQ(zr_testkit::read_file(game_folder / "mods/fabric-api-0.92.2.jar"), api_jar);
    const auto index = json::parse(zr_testkit::read_file(data / "instances/fab/.launcher/addons.json"));
    EXPECT_EQ(index.at("files").at("mods/fabric-api-0.92.2.jar").at("source").at("versionId"), "Lbj6xUbG");
    ASSERT_EQ(ov::recorded_jars(game_folder).size(), 1u);
    EXPECT_TRUE(fs::exists(game_folder / "mods" / ov::recorded_jars(game_folder)[0]));
}

// Where a loader's installer and its files live, and what its profile names: the two loaders
// whose installers run processors differ only here.
struct InstallerNames {
    std::string profile;        // the install profile's "profile"
    std::string group_path;     // the loader's Maven folder, e.g. net/neoforged/neoforge
    std::string coordinate;     // its group and artifact, e.g. net.neoforged:neoforge
    std::string artifact;       // the artifact version of this loader version
    std::string repository;     // the stand-in's route of the loader's Maven repository
    std::string minecraft;
    std::string version_id;     // the installed profile's version id
    std::string tool_group;     // the processors' tool, group and artifact
    std::string tool_version;
    std::string main_class;     // the loader's entry, in a package
    std::vector<std::string> game_args;
};

InstallerNames neoforge_names(const std::string& loader) {
    return {"NeoForge", "net/neoforged/neoforge", "net.neoforged:neoforge", loader, "/neoforge/releases/", "1.20.4",
            "neoforge-" + loader, "net.neoforged.installertools:installertools", "2.1.2", "zr.loader.Entry", {}};
}

// Forge as its 1.20.1 installers are: the artifact version carries the game version, the profile
// id puts "forge" between them, and the game begins in the bootstrap launcher with Forge's
// own game options.
InstallerNames forge_names(const std::string& loader) {
    return {"forge",
            "net/minecraftforge/forge",
            "net.minecraftforge:forge",
            "1.20.1-" + loader,
            "/forge-maven/",
            "1.20.1",
            "1.20.1-forge-" + loader,
            "net.minecraftforge:installertools",
            "1.3.0",
            "cpw.mods.bootstraplauncher.BootstrapLauncher",
            {"--launchTarget", "forgeclient", "--fml.forgeVersion", loader, "--fml.mcVersion", "1.20.1",
             "--fml.forgeGroup", "net.minecraftforge", "--fml.mcpVersion", "20230612.114412"}};
}

std::string maven_path_of(const std::string& coordinate, const std::string& version, const std::string& classifier = {}) {
    const auto colon = coordinate.find(':');
    auto group = coordinate.substr(0, colon);
    std::ranges::replace(group, '.', '/');
    const auto artifact = coordinate.substr(colon + 1);
    return group + "/" + artifact + "/" + version + "/" + artifact + "-" + version +
           (classifier.empty() ? "" : "-" + classifier) + ".jar";
}

// A Forge or NeoForge installer of the real shape, built here: install_profile.json and
// version.json, a data file, the loader's own jar under maven/, and one processor (served from
// the stand-in's repository) that writes the patched client jar the profile checks by its SHA-1.
struct LoaderInstaller {
    std::string jar_bytes;
    std::string processor_bytes;
    std::string patched_sha1;
};

LoaderInstaller loader_installer(zr_testkit::StandInServer& server, const fs::path& java_home, const fs::path& folder,
                                 const InstallerNames& names, const std::string& client_bytes,
                                 const std::vector<std::string>& extra_args, std::optional<std::string> claimed_sha1,
                                 const std::string& output_key = "{PATCHED}") {
    const auto sources = folder / "src";
    const auto tool_classes = folder / "tool-classes";
    const auto loader_classes = folder / "loader-classes";
    zr_testkit::write_file(sources / "Patch.java", R"(package zr.tools;
import java.nio.file.*;
import java.util.*;
public final class Patch {
    public static void main(String[] args) throws Exception {
        Map<String, String> named = new HashMap<>();
        for (int i = 0; i + 1 < args.length; i += 2) named.put(args[i], args[i + 1]);
        if (named.containsKey("--fail")) { System.out.println("patching"); System.err.println("no patch for " + named.get("--fail")); System.exit(3); }
        byte[] client = Files.readAllBytes(Path.of(named.get("--client")));
        byte[] data = Files.readAllBytes(Path.of(named.get("--data")));
        Path out = Path.of(named.get("--out"));
        Files.createDirectories(out.getParent());
        byte[] all = Arrays.copyOf(client, client.length + data.length);
        System.arraycopy(data, 0, all, client.length, data.length);
        Files.write(out, all);
    }
}
)");
    const auto dot = names.main_class.rfind('.');
    const auto entry_source = sources / (names.main_class.substr(dot + 1) + ".java");
    zr_testkit::write_file(entry_source, "package " + names.main_class.substr(0, dot) + ";\n" + R"(import java.nio.file.*;
public final class )" + names.main_class.substr(dot + 1) + R"( {
    public static void main(String[] args) throws Exception {
        Files.writeString(Path.of("loader-entry.txt"), System.getProperty("java.class.path"));
        Class.forName("StandInGame").getMethod("main", String[].class).invoke(null, (Object) args);
    }
}
)");
    fs::create_directories(tool_classes);
    fs::create_directories(loader_classes);
    const auto javac = (java_home / "bin/javac").string(), jar_tool = (java_home / "bin/jar").string();
    EXPECT_EQ(run_tool({javac, "-d", tool_classes.string(), (sources / "Patch.java").string()}), 0);
    EXPECT_EQ(run_tool({javac, "-d", loader_classes.string(), entry_source.string()}), 0);
    const auto tool_jar = folder / "tool.jar";
    EXPECT_EQ(run_tool({jar_tool, "cfe", tool_jar.string(), "zr.tools.Patch", "-C", tool_classes.string(), "."}), 0);

    LoaderInstaller made;
    made.processor_bytes = zr_testkit::read_file(tool_jar);
    const std::string data_bytes = "binary patch of " + names.artifact;
    made.patched_sha1 = zr_play_stand_in::sha1_hex(client_bytes + data_bytes);

    const auto tree = folder / "installer";
    const std::string universal = maven_path_of(names.coordinate, names.artifact, "universal");
    fs::create_directories((tree / "maven" / universal).parent_path());
    EXPECT_EQ(run_tool({jar_tool, "cf", (tree / "maven" / universal).string(), "-C", loader_classes.string(), "."}), 0);
    const auto universal_bytes = zr_testkit::read_file(tree / "maven" / universal);
    zr_testkit::write_file(tree / "data/client.lzma", data_bytes);
    const std::string tool = names.tool_group + ":" + names.tool_version;
    const std::string tool_path = maven_path_of(names.tool_group, names.tool_version);
    const std::string patched = names.coordinate + ":" + names.artifact + ":client";
    const std::string patched_path = maven_path_of(names.coordinate, names.artifact, "client");
    json patch_args = {"--task", "PATCH", "--client", "{MINECRAFT_JAR}", "--data", "{BINPATCH}", "--out", "{PATCHED}"};
    for (const auto& arg : extra_args) patch_args.push_back(arg);
    const json profile = {
        {"spec", 1},
        {"profile", names.profile},
        {"version", names.version_id},
        {"minecraft", names.minecraft},
        {"json", "/version.json"},
        {"path", names.coordinate + ":" + names.artifact + ":universal"},
        {"data",
         {{"BINPATCH", {{"client", "/data/client.lzma"}, {"server", "/data/server.lzma"}}},
          {"PATCHED", {{"client", "[" + patched + "]"}, {"server", "[x:y:1]"}}},
          {"PATCHED_SHA", {{"client", "'" + claimed_sha1.value_or(made.patched_sha1) + "'"}, {"server", "'0'"}}}}},
        {"processors",
         {{{"sides", {"server"}}, {"jar", tool}, {"args", {"--fail", "server"}}},
          {{"jar", tool}, {"classpath", {tool}}, {"args", patch_args}, {"outputs", {{output_key, "{PATCHED_SHA}"}}}}}},
        {"libraries",
         {{{"name", tool},
           {"downloads",
            {{"artifact",
              {{"path", tool_path},
               {"url", server.url(names.repository + tool_path)},
               {"sha1", zr_play_stand_in::sha1_hex(made.processor_bytes)},
               {"size", made.processor_bytes.size()}}}}}}}},
    };
    const json version = {
        {"id", names.version_id},
        {"inheritsFrom", names.minecraft},
        {"type", "release"},
        {"mainClass", names.main_class},
        {"arguments", {{"game", names.game_args}, {"jvm", json::array()}}},
        {"libraries",
         {{{"name", names.coordinate + ":" + names.artifact + ":universal"},
           {"downloads",
            {{"artifact",
              {{"path", universal},
               {"url", ""},
               {"sha1", zr_play_stand_in::sha1_hex(universal_bytes)},
               {"size", universal_bytes.size()}}}}}},
          {{"name", patched}, {"downloads", {{"artifact", {{"path", patched_path}, {"url", ""}}}}}}}},
    };
    zr_testkit::write_file(tree / "install_profile.json", profile.dump(2));
    zr_testkit::write_file(tree / "version.json", version.dump(2));
    const auto installer = folder / "installer.jar";
    EXPECT_EQ(run_tool({jar_tool, "cf", installer.string(), "-C", tree.string(), "."}), 0);
    made.jar_bytes = zr_testkit::read_file(installer);

    const std::string installer_path = names.repository + maven_path_of(names.coordinate, names.artifact, "installer");
    server.route("GET", installer_path, zr_testkit::Response::file(made.jar_bytes));
    server.route("GET", installer_path + ".sha1",
                 zr_testkit::Response::file(zr_play_stand_in::sha1_hex(made.jar_bytes) + "  installer.jar\n"));
    server.route("GET", names.repository + tool_path, zr_testkit::Response::file(made.processor_bytes));
    return made;
}

LoaderInstaller neoforge_installer(zr_testkit::StandInServer& server, const fs::path& java_home, const fs::path& folder,
                                   const std::string& loader, const std::string& client_bytes,
                                   const std::vector<std::string>& extra_args, std::optional<std::string> claimed_sha1,
                                   const std::string& output_key = "{PATCHED}") {
    return loader_installer(server, java_home, folder, neoforge_names(loader), client_bytes, extra_args,
                            std::move(claimed_sha1), output_key);
}

// Play of a NeoForge instance installs the loader: the installer fetched and checked, its
// library fetched, the loader jar taken out of it, the client-side processor run in the
// instance's Java, and the game started with the installed profile's main class.
TEST(PlayEndToEnd, ANeoForgeInstanceIsInstalledByItsInstallerAndStarts) {
    OwnLauncher own;
    const auto& [data, app_state, runtime] = std::tie(own.data, own.app_state, own.runtime);
    zr_testkit::StandInServer server;
    zr_play_stand_in::serve_manifest(server, {serve_version(server, "1.20.4", {"print:hello", "exit:0"})});
    zr_play_stand_in::use_stand_in_servers(app_state, server);
    const auto java_home = fs::canonical(zr_testkit::stand_in_game().java).parent_path().parent_path();
    const auto made = neoforge_installer(server, java_home, own.temp.path() / "neo", "20.4.237", "client of 1.20.4", {},
                                         std::nullopt);
    write_instance(data, "neo", "1.20.4", std::nullopt, zr_play_stand_in::Hooks::None,
                   {zr_mc::loaders::LoaderKind::NeoForge, std::string("20.4.237")});
    const auto game_folder = data / "instances/neo/minecraft";
    auto log = zr_testkit::LogCapture::install("info");
    zorvanta_launcher_lib::aot::aot_cache_flag() = false;

    std::vector<json> events;
    play_to_the_end(app_state, *runtime, "neo", &events);
    EXPECT_TRUE(log->contains("loader ready id=neoforge-20.4.237 offline=false")) << testing::PrintToString(log->lines());
    // The install shows on the page: its steps move the figure through the loader's share of
    // the bar (12 of loader 12 + files 70) before the game's files take the rest; never back.
    const double loader_end = 100.0 * 12 / 82;
    std::vector<double> loader_percents;
    double last = 0;
    bool files_began = false;
    for (const auto& event : events) {
        if (event.at("type") != "progress") continue;
        const double percent = event.at("percent").get<double>();
        EXPECT_GE(percent, last) << event;
        last = percent;
        if (event.at("stage") != "loader") {
            files_began = files_began || percent > loader_end + 1e-9;
            continue;
        }
        EXPECT_FALSE(files_began) << "a loader step after the game's files: " << event;
        EXPECT_LE(percent, loader_end + 1e-9) << event;
        EXPECT_EQ(event.at("doneFiles"), 0) << event;
        loader_percents.push_back(percent);
    }
    ASSERT_GE(loader_percents.size(), 3u) << testing::PrintToString(events);
    EXPECT_LT(loader_percents.front(), loader_percents.back());
    EXPECT_NEAR(loader_percents.back(), loader_end, 1e-9);
    EXPECT_TRUE(std::ranges::any_of(loader_percents, [&](double p) { return p > 0 && p < loader_end; }))
        << testing::PrintToString(loader_percents);
    EXPECT_GT(last, loader_end);
    EXPECT_TRUE(log->contains("installer step finished processor=\"installertools (PATCH)\""));
    const auto patched = data / "libraries/net/neoforged/neoforge/20.4.237/neoforge-20.4.237-client.jar";
    EXPECT_EQ(zr_testkit::read_file(patched), "client of 1.20.4binary patch of 20.4.237");
    // The game began in the installed profile's main class, the loader jar on its class path.
    const auto entry = zr_testkit::read_file(game_folder / "loader-entry.txt");
    EXPECT_NE(entry.find("neoforge-20.4.237-universal.jar"), std::string::npos) << entry;
    const auto profile = json::parse(zr_testkit::read_file(data / "versions/neoforge-20.4.237/neoforge-20.4.237.json"));
    EXPECT_EQ(profile.at("id"), "neoforge-20.4.237");
    EXPECT_EQ(profile.at("inheritsFrom"), "1.20.4");
    // The marker lists what the install made, sorted, with digests; the work folder is gone.
    const auto marker = json::parse(zr_testkit::read_file(data / "versions/neoforge-20.4.237/zorvanta-loader.json"));
    EXPECT_EQ(marker.at("kind"), "neoForge");
    EXPECT_EQ(marker.at("loader"), "20.4.237");
    std::vector<std::string> paths;
    for (const auto& file : marker.at("files")) paths.push_back(file.at("path"));
    EXPECT_EQ(paths, (std::vector<std::string>{
                         "libraries/net/neoforged/installertools/installertools/2.1.2/installertools-2.1.2.jar",
                         "libraries/net/neoforged/neoforge/20.4.237/neoforge-20.4.237-client.jar",
                         "libraries/net/neoforged/neoforge/20.4.237/neoforge-20.4.237-universal.jar"}));
    EXPECT_EQ(marker.at("files")[1].at("sha1"), made.patched_sha1);
    EXPECT_TRUE(fs::is_empty(data / "cache/loader-install"));

    // The marker gone and the kept installer damaged: the installer is fetched again, and the
    // step whose output is still valid is not run again.
    fs::remove(data / "versions/neoforge-20.4.237/zorvanta-loader.json");
    zr_testkit::write_file(data / "libraries/net/neoforged/neoforge/20.4.237/neoforge-20.4.237-installer.jar", "damaged");
    fs::remove(game_folder / "loader-entry.txt");
    log->clear();
    play_to_the_end(app_state, *runtime, "neo");
    EXPECT_TRUE(log->contains("cached installer is unreadable, downloading it again")) << testing::PrintToString(log->lines());
    EXPECT_TRUE(log->contains("outputs already valid, skipping processor=\"installertools (PATCH)\""));
    EXPECT_FALSE(log->contains("installer step finished"));
    EXPECT_EQ(zr_testkit::read_file(data / "libraries/net/neoforged/neoforge/20.4.237/neoforge-20.4.237-installer.jar"),
              made.jar_bytes);
    EXPECT_TRUE(fs::exists(data / "versions/neoforge-20.4.237/zorvanta-loader.json"));
    EXPECT_TRUE(fs::exists(game_folder / "loader-entry.txt"));

    // A second Play with the servers gone: the marker's files are present, nothing runs again.
    server.stop();
    fs::remove(game_folder / "loader-entry.txt");
    log->clear();
    play_to_the_end(app_state, *runtime, "neo");
    EXPECT_TRUE(fs::exists(game_folder / "loader-entry.txt"));
    EXPECT_FALSE(log->contains("installer step finished"));
    EXPECT_FALSE(log->contains("loader install failed"));
}

// The Forge versions of one game version as Forge's Maven repository and promotions list them.
void serve_forge_listing(zr_testkit::StandInServer& server, const std::string& minecraft, const std::string& loader) {
    server.route("GET", "/forge-maven/net/minecraftforge/forge/maven-metadata.xml",
                 zr_testkit::Response::text(R"(<?xml version="1.0" encoding="UTF-8"?>
<metadata><groupId>net.minecraftforge</groupId><artifactId>forge</artifactId><versioning><release>)" +
                                            minecraft + "-" + loader + "</release><versions><version>" + minecraft +
                                            "-" + loader + "</version></versions></versioning></metadata>\n"));
    server.route("GET", "/forge-promotions.json",
                 zr_testkit::Response::json(
                     json{{"homepage", "https://forge.example/"},
                          {"promos", {{minecraft + "-latest", loader}, {minecraft + "-recommended", loader}}}}
                         .dump()));
}

// A Forge launcher of its own: the version servers and Forge's repository on a stand-in, the
// installer of Forge 47.2.0 for 1.20.1 built with javac.
struct ForgeLauncher {
    OwnLauncher own;
    zr_testkit::StandInServer server;
    LoaderInstaller made;

    ForgeLauncher() {
        zr_play_stand_in::serve_manifest(server, {serve_version(server, "1.20.1", {"print:hello", "exit:0"})});
        zr_play_stand_in::use_stand_in_servers(own.app_state, server);
        const auto java_home = fs::canonical(zr_testkit::stand_in_game().java).parent_path().parent_path();
        made = loader_installer(server, java_home, own.temp.path() / "forge", forge_names("47.2.0"), "client of 1.20.1",
                                {}, std::nullopt);
        serve_forge_listing(server, "1.20.1", "47.2.0");
        zorvanta_launcher_lib::aot::aot_cache_flag() = false;
    }
    void add_instance(const std::string& id) {
        write_instance(own.data, id, "1.20.1", std::nullopt, zr_play_stand_in::Hooks::None,
                       {zr_mc::loaders::LoaderKind::Forge, std::string("47.2.0")});
    }
};

std::size_t lines_with(zr_testkit::LogCapture& log, std::string_view text) {
    return static_cast<std::size_t>(
        std::ranges::count_if(log.lines(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

// Play of a Forge instance: the installer's version found in Forge's listing, the installer
// fetched from Forge's repository and checked, the client-side processor run, and the game
// started in the profile's bootstrap launcher with the loader jar on its class path.
TEST(PlayEndToEnd, AForgeInstanceIsInstalledByItsInstallerAndStarts) {
    ForgeLauncher forge;
    const auto& data = forge.own.data;
    forge.add_instance("forge");
    auto log = zr_testkit::LogCapture::install("info");

    play_to_the_end(forge.own.app_state, *forge.own.runtime, "forge");
    EXPECT_TRUE(log->contains("loader ready id=1.20.1-forge-47.2.0 offline=false")) << testing::PrintToString(log->lines());
    EXPECT_TRUE(log->contains("installer step finished processor=\"installertools (PATCH)\""));
    const auto targets = [&] {
        std::vector<std::string> seen;
        for (const auto& request : forge.server.requests()) seen.push_back(request.target);
        return seen;
    }();
    const std::string installer = "/forge-maven/net/minecraftforge/forge/1.20.1-47.2.0/forge-1.20.1-47.2.0-installer.jar";
    EXPECT_EQ(std::ranges::count(targets, installer), 1) << testing::PrintToString(targets);
    EXPECT_EQ(std::ranges::count(targets, "/forge-maven/net/minecraftforge/forge/maven-metadata.xml"), 1);
    EXPECT_EQ(zr_testkit::read_file(data / "libraries/net/minecraftforge/forge/1.20.1-47.2.0/forge-1.20.1-47.2.0-installer.jar"),
              forge.made.jar_bytes);
    EXPECT_EQ(zr_testkit::read_file(data / "libraries/net/minecraftforge/forge/1.20.1-47.2.0/forge-1.20.1-47.2.0-client.jar"),
              "client of 1.20.1binary patch of 1.20.1-47.2.0");
    const auto entry = zr_testkit::read_file(data / "instances/forge/minecraft/loader-entry.txt");
    EXPECT_NE(entry.find("forge-1.20.1-47.2.0-universal.jar"), std::string::npos) << entry;
    const auto profile = json::parse(zr_testkit::read_file(data / "versions/1.20.1-forge-47.2.0/1.20.1-forge-47.2.0.json"));
    EXPECT_EQ(profile.at("id"), "1.20.1-forge-47.2.0");
    EXPECT_EQ(profile.at("inheritsFrom"), "1.20.1");
    EXPECT_EQ(profile.at("mainClass"), "cpw.mods.bootstraplauncher.BootstrapLauncher");
    const auto marker = json::parse(zr_testkit::read_file(data / "versions/1.20.1-forge-47.2.0/zorvanta-loader.json"));
    EXPECT_EQ(marker.at("minecraft"), "1.20.1");
    EXPECT_EQ(marker.at("loader"), "47.2.0");
    EXPECT_EQ(marker.at("files").size(), 3u) << marker;
    const auto installed = json::parse(zr_testkit::read_file(data / "instances/forge/.launcher/installed.json"));
    EXPECT_EQ(installed.at("versionId"), "1.20.1-forge-47.2.0");

    // Again with the servers gone: the marker's files are there, nothing is fetched or run.
    forge.server.stop();
    fs::remove(data / "instances/forge/minecraft/loader-entry.txt");
    log->clear();
    play_to_the_end(forge.own.app_state, *forge.own.runtime, "forge");
    EXPECT_TRUE(fs::exists(data / "instances/forge/minecraft/loader-entry.txt"));
    EXPECT_FALSE(log->contains("installer step finished"));
    EXPECT_TRUE(log->contains("loader ready id=1.20.1-forge-47.2.0")) << testing::PrintToString(log->lines());
}

// Two instances on one Forge version, Play pressed on both at once: the second install waits for
// the first and then finds its files whole (the processor runs once), and both games start.
TEST(PlayEndToEnd, TwoInstallsOfOneForgeVersionRunOneAfterTheOther) {
    ForgeLauncher forge;
    forge.add_instance("forge-a");
    forge.add_instance("forge-b");
    auto log = zr_testkit::LogCapture::install("debug");

    std::thread other([&] { play_to_the_end(forge.own.app_state, *forge.own.runtime, "forge-b"); });
    play_to_the_end(forge.own.app_state, *forge.own.runtime, "forge-a");
    other.join();
    EXPECT_EQ(lines_with(*log, "installer step finished"), 1u) << testing::PrintToString(log->lines());
    EXPECT_EQ(lines_with(*log, "waiting for another install of the same loader id=1.20.1-forge-47.2.0"), 1u);
    EXPECT_EQ(lines_with(*log, "installer outputs verified, skipping processors id=1.20.1-forge-47.2.0"), 1u);
    EXPECT_EQ(lines_with(*log, "loader install failed"), 0u);
    for (const std::string id : {"forge-a", "forge-b"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(fs::exists(forge.own.data / "instances" / id / "minecraft/loader-entry.txt"));
    }
}

// A step whose server never answers: cancelling the launch ends it within the step's grace with
// the cancellation, and nothing the step would have written is there.
TEST(PlayEndToEnd, ACancelEndsAStepWhoseServerNeverAnswers) {
    struct Case {
        std::string name;
        zr_mc::instance::InstanceLoader loader;
        std::string hanging;                 // the route that never answers
        std::vector<std::string> unwritten;  // under the data folder
        std::string stopped;                 // whether the step ended by itself within its grace
    };
    const std::vector<Case> cases = {
        {"manifest", {}, "/mc/game/version_manifest_v2.json", {"meta/version_manifest_v2.json", "versions/1.20.1"}, "false"},
        {"loader list",
         {zr_mc::loaders::LoaderKind::Fabric, std::nullopt},
         "/fabric/v2/versions/loader/1.20.1",
         {"versions/1.20.1"},
         "false"},
        {"loader install",
         {zr_mc::loaders::LoaderKind::Forge, std::string("47.2.0")},
         "/forge-maven/net/minecraftforge/forge/1.20.1-47.2.0/forge-1.20.1-47.2.0-installer.jar",
         {"versions/1.20.1-forge-47.2.0", "libraries/net/minecraftforge/forge/1.20.1-47.2.0"},
         "true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnLauncher own;
        zr_testkit::StandInServer server;
        const auto stand = serve_version(server, "1.20.1", {"exit:0"});
        if (c.hanging.ends_with("version_manifest_v2.json"))
            server.route("GET", c.hanging, zr_testkit::Response::json("{}").with_delay(std::chrono::seconds(20)));
        else
            zr_play_stand_in::serve_manifest(server, {stand});
        if (c.loader.kind == zr_mc::loaders::LoaderKind::Forge) {
            serve_forge_listing(server, "1.20.1", "47.2.0");
            server.route("GET", c.hanging + ".sha1", zr_testkit::Response::text(zr_play_stand_in::sha1_hex("x")));
            server.route("GET", c.hanging, zr_testkit::Response::file("x").with_delay(std::chrono::seconds(20)));
        } else if (c.loader.kind == zr_mc::loaders::LoaderKind::Fabric) {
            server.route("GET", c.hanging, zr_testkit::Response::json("[]").with_delay(std::chrono::seconds(20)));
        }
        zr_play_stand_in::use_stand_in_servers(own.app_state, server);
        write_instance(own.data, "hang", "1.20.1", std::nullopt, zr_play_stand_in::Hooks::None, c.loader);
        auto log = zr_testkit::LogCapture::install("info");

        Recorder recorder;
        zorvanta_launcher_lib::commands::launch::LaunchSettings settings{8, false};
        const zorvanta_launcher_lib::commands::CancelToken cancel;
        std::atomic<bool> asked{false};
        std::chrono::steady_clock::time_point cancelled_at;
        std::thread canceller([&] {
            for (int i = 0; i < 1000; ++i) {
                const bool waiting = std::ranges::any_of(server.requests(), [&](const auto& request) {
                    return request.target == c.hanging;
                });
                if (waiting) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            cancelled_at = std::chrono::steady_clock::now();
            asked = true;
            cancel.cancel();
        });
        auto answer = zr_rt::block_on(*own.runtime, zorvanta_launcher_lib::commands::launch::run_launch(
                                                        own.app_state, "hang", false, settings, recorder.sink(),
                                                        recorder.closer(), cancel,
                                                        std::make_shared<zorvanta_launcher_lib::commands::launch::LaunchTimings>()));
        const auto ended = std::chrono::steady_clock::now();
        canceller.join();
        ASSERT_TRUE(asked);
        EXPECT_LT(ended - cancelled_at, std::chrono::milliseconds(1500));
        ASSERT_FALSE(answer.has_value());
        EXPECT_EQ(answer.error().code, "IPTAL");
        EXPECT_EQ(answer.error().details, "launch cancelled");
        EXPECT_FALSE(recorder.wait_closed(std::chrono::seconds(0)));
        EXPECT_TRUE(log->contains("cancelled preparation step ended stopped=" + c.stopped))
            << testing::PrintToString(log->lines());
        for (const auto& path : c.unwritten) EXPECT_FALSE(fs::exists(own.data / path)) << path;
        std::error_code walking;
        for (fs::recursive_directory_iterator it(own.data, walking), end; !walking && it != end; it.increment(walking))
            EXPECT_FALSE(it->path().filename().string().ends_with(".tmp")) << it->path();
    }
}

// A processor that fails, or that writes a file other than the one its profile names, fails the
// install with the step's error; no marker and no profile are written.
TEST(PlayEndToEnd, AFailingInstallerStepLeavesNoMarker) {
    OwnLauncher own;
    const auto& [data, app_state, runtime] = std::tie(own.data, own.app_state, own.runtime);
    zr_testkit::StandInServer server;
    zr_play_stand_in::serve_manifest(server, {serve_version(server, "1.20.4", {"exit:0"})});
    zr_play_stand_in::use_stand_in_servers(app_state, server);
    const auto java_home = fs::canonical(zr_testkit::stand_in_game().java).parent_path().parent_path();
    struct Case {
        std::string loader;
        std::vector<std::string> extra_args;
        std::optional<std::string> claimed_sha1;
        std::string error;
        std::string output_key = "{PATCHED}";
    };
    const std::vector<Case> cases = {
        {"20.4.238", {"--fail", "client"}, std::nullopt, "installer step installertools (PATCH) failed (exit status: 3):\nno patch for client"},
        {"20.4.239", {}, std::string(40, 'a'), "installer step installertools (PATCH) created "},
        // An output the step would be checked on, and a wrong one deleted, outside the data folder.
        {"20.4.240", {}, std::nullopt, "installer step installertools (PATCH) names the output ", "{ROOT}/../outside.jar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loader);
        neoforge_installer(server, java_home, own.temp.path() / c.loader, c.loader, "client of 1.20.4", c.extra_args,
                           c.claimed_sha1, c.output_key);
        write_instance(data, "neo-" + c.loader, "1.20.4", std::nullopt, zr_play_stand_in::Hooks::None,
                       {zr_mc::loaders::LoaderKind::NeoForge, c.loader});
        Recorder recorder;
        zorvanta_launcher_lib::commands::launch::LaunchSettings settings{8, false};
        auto ran = zr_rt::block_on(*runtime, zorvanta_launcher_lib::commands::launch::run_launch(
                                                 app_state, "neo-" + c.loader, false, settings, recorder.sink(),
                                                 recorder.closer(), {},
                                                 std::make_shared<zorvanta_launcher_lib::commands::launch::LaunchTimings>()));
        ASSERT_FALSE(ran);
        EXPECT_NE(ran.error().details.find(c.error), std::string::npos) << ran.error().details;
        const auto folder = data / ("versions/neoforge-" + c.loader);
        EXPECT_FALSE(fs::exists(folder / "zorvanta-loader.json"));
        EXPECT_FALSE(fs::exists(folder / ("neoforge-" + c.loader + ".json")));
        EXPECT_FALSE(fs::exists(data / ("libraries/net/neoforged/neoforge/" + c.loader + "/neoforge-" + c.loader + "-client.jar")));
    }
    EXPECT_FALSE(fs::exists(data.parent_path() / "outside.jar"));
}

// A loader whose list has no stable version for the game version stops the start.
TEST(PlayEndToEnd, ALoaderWithoutAStableVersionStopsTheStart) {
    OwnLauncher own;
    const auto& [data, app_state, runtime] = std::tie(own.data, own.app_state, own.runtime);
    zr_testkit::StandInServer server;
    zr_play_stand_in::serve_manifest(server, {serve_version(server, "stand-q", {"exit:0"})});
    zr_play_stand_in::use_stand_in_servers(app_state, server);
    server.route("GET", "/quilt/v3/versions/loader/stand-q",
                 zr_testkit::Response::json(R"([{"loader":{"version":"0.27.0-beta.1"}}])"));
    write_instance(data, "q", "stand-q", std::nullopt, zr_play_stand_in::Hooks::None,
                   {zr_mc::loaders::LoaderKind::Quilt, std::string("  ")});
    Recorder recorder;
    zorvanta_launcher_lib::commands::launch::LaunchSettings settings{8, false};
    auto ran = zr_rt::block_on(*runtime, zorvanta_launcher_lib::commands::launch::run_launch(
                                             app_state, "q", false, settings, recorder.sink(), recorder.closer(), {},
                                             std::make_shared<zorvanta_launcher_lib::commands::launch::LaunchTimings>()));
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error().code, "YUKLEYICI-YOK");
    EXPECT_EQ(ran.error().details, "Quilt for stand-q");
    EXPECT_EQ(ran.error().message, "The chosen mod loader wasn't found for this Minecraft version.");
}


// A stand-in version whose asset index claims `claimed_total` bytes of objects and whose one
// object claims `object_size` bytes: the room check's estimate and its exact count see these.
json serve_room_version(zr_testkit::StandInServer& server, const std::string& id, std::uint64_t claimed_total,
                        std::optional<std::uint64_t> object_size = std::nullopt, std::uint32_t java_major = 17) {
    auto entry = serve_version(server, id, {"exit:0"});
    const auto& game = zr_testkit::stand_in_game();
    const std::string object = "asset of " + id;
    const auto index = json{{"objects", {{"minecraft/lang/" + id + ".json",
                                          {{"hash", zr_play_stand_in::sha1_hex(object)},
                                           {"size", object_size.value_or(object.size())}}}}}}.dump();
    server.route("GET", "/indexes/" + id + ".json", zr_testkit::Response::file(index));
    const std::string client = "client of " + id;
    const auto document = json{
        {"id", id},
        {"type", "release"},
        {"mainClass", game.main_class},
        {"arguments", {{"game", {"--username", "${auth_player_name}", "exit:0"}},
                       {"jvm", {"-cp", game.classes.string() + ":${classpath}"}}}},
        {"assetIndex", {{"id", id}, {"url", server.url("/indexes/" + id + ".json")},
                        {"sha1", zr_play_stand_in::sha1_hex(index)}, {"size", index.size()},
                        {"totalSize", claimed_total}}},
        {"assets", id},
        {"downloads", {{"client", {{"url", server.url("/client/" + id + ".jar")},
                                   {"sha1", zr_play_stand_in::sha1_hex(client)}, {"size", client.size()}}}}},
        {"javaVersion", {{"component", "java-runtime-delta"}, {"majorVersion", java_major}}},
        {"libraries", json::array()},
    }.dump();
    server.route("GET", "/v1/" + id + ".json", zr_testkit::Response::file(document));
    entry["sha1"] = zr_play_stand_in::sha1_hex(document);
    return entry;
}

// The shared need the room check logged; none when it logged nothing.
std::optional<std::uint64_t> room_need_logged(zr_testkit::LogCapture& log) {
    const std::string mark = "room on the disk checked shared=";
    for (const auto& line : log.lines())
        if (auto at = line.find(mark); at != std::string::npos) return std::stoull(line.substr(at + mark.size()));
    return std::nullopt;
}

// The room check counts the loader profile this start installs: a Fabric instance without a
// loader version of its own, whose chosen version's profile is installed, counts that profile
// with no loader allowance. (The claimed 1 PiB of objects sends every check to the exact count.)
TEST(PlayEndToEnd, TheRoomCheckCountsTheChosenLoaderProfile) {
    OwnLauncher own;
    const auto& [data, app_state, runtime] = std::tie(own.data, own.app_state, own.runtime);
    zr_testkit::StandInServer server;
    zr_play_stand_in::serve_manifest(server, {serve_room_version(server, "stand-fab", 1ull << 50)});
    zr_play_stand_in::use_stand_in_servers(app_state, server);
    serve_stand_in_fabric(server, own.temp.path() / "knot");
    write_instance(data, "fab", "stand-fab", std::nullopt, zr_play_stand_in::Hooks::None,
                   {zr_mc::loaders::LoaderKind::Fabric, std::nullopt});
    auto log = zr_testkit::LogCapture::install("info");
    zorvanta_launcher_lib::aot::aot_cache_flag() = false;

    auto counted_need = [&log] { return room_need_logged(*log); };
    constexpr std::uint64_t allowance = 10ull << 20;
    // The first start counts the loader's allowance: its profile is not there yet.
    play_to_the_end(app_state, *runtime, "fab");
    ASSERT_TRUE(fs::exists(data / "versions/fabric-loader-0.16.0-stand-fab/fabric-loader-0.16.0-stand-fab.json"));
    ASSERT_TRUE(counted_need()) << testing::PrintToString(log->lines());
    EXPECT_GE(*counted_need(), allowance);
    log->clear();
    auto timings = std::make_shared<zorvanta_launcher_lib::commands::launch::LaunchTimings>();
    play_to_the_end(app_state, *runtime, "fab", nullptr, timings);
    ASSERT_TRUE(counted_need()) << testing::PrintToString(log->lines());
    EXPECT_LT(*counted_need(), allowance);
    EXPECT_TRUE(log->contains("loader profile ready id=fabric-loader-0.16.0-stand-fab"));
    // The preparation's steps, each timed once, in their order.
    std::vector<std::string> steps;
    std::istringstream marked(timings->steps_text());
    for (std::string step; marked >> step;) steps.push_back(step.substr(0, step.find('=')));
    const std::vector<std::string> prepared = {"switch", "manifest", "pack",    "java_check", "loader_list",
                                               "room",   "loader",   "resolve", "files",      "pack_sync"};
    auto first = std::find(steps.begin(), steps.end(), "switch");
    ASSERT_LE(prepared.size(), static_cast<std::size_t>(steps.end() - first)) << timings->steps_text();
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(prepared.size())), prepared)
        << timings->steps_text();
}

// A disk without room for the game stops the start before the loader is asked for anything.
TEST(PlayEndToEnd, NoRoomOnTheDiskStopsTheStartBeforeTheLoader) {
    OwnLauncher own;
    const auto& [data, app_state, runtime] = std::tie(own.data, own.app_state, own.runtime);
    zr_testkit::StandInServer server;
    zr_play_stand_in::serve_manifest(server, {serve_room_version(server, "stand-fab", 1ull << 50, 1ull << 50)});
    zr_play_stand_in::use_stand_in_servers(app_state, server);
    serve_stand_in_fabric(server, own.temp.path() / "knot");
    write_instance(data, "fab", "stand-fab", std::nullopt, zr_play_stand_in::Hooks::None,
                   {zr_mc::loaders::LoaderKind::Fabric, std::string("0.16.0")});
    Recorder recorder;
    zorvanta_launcher_lib::commands::launch::LaunchSettings settings{8, false};
    auto ran = zr_rt::block_on(*runtime, zorvanta_launcher_lib::commands::launch::run_launch(
                                             app_state, "fab", false, settings, recorder.sink(), recorder.closer(), {},
                                             std::make_shared<zorvanta_launcher_lib::commands::launch::LaunchTimings>()));
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error().code, "DISK-DOLU");
    for (const auto& request : server.requests()) {
        EXPECT_FALSE(request.target.starts_with("/fabric/")) << request.target;
        EXPECT_FALSE(request.target.starts_with("/maven/")) << request.target;
    }
    EXPECT_FALSE(fs::exists(data / "versions/fabric-loader-0.16.0-stand-fab"));
}


// With "Kur ve oyna" answered for the instance's own Java, the room check counts the launcher's
// Java the start is about to install (its size guessed without a runtime index).
TEST(PlayEndToEnd, TheRoomCheckCountsTheJavaThePlayerChoseToInstall) {
    OwnLauncher own;
    const auto& [data, app_state, runtime] = std::tie(own.data, own.app_state, own.runtime);
    zr_testkit::StandInServer server;
    zr_play_stand_in::serve_manifest(server, {serve_room_version(server, "stand-99", 1ull << 50, std::nullopt, 99)});
    zr_play_stand_in::use_stand_in_servers(app_state, server);
    write_instance(data, "j", "stand-99", std::nullopt, zr_play_stand_in::Hooks::None);
    auto log = zr_testkit::LogCapture::install("info");
    Recorder recorder;
    zorvanta_launcher_lib::commands::launch::LaunchSettings settings{8, false};
    settings.java = java::JavaChoice::Install;
    // The start itself fails later: the stand-in serves no Java runtime.
    (void)zr_rt::block_on(*runtime, zorvanta_launcher_lib::commands::launch::run_launch(
                                        app_state, "j", false, settings, recorder.sink(), recorder.closer(), {},
                                        std::make_shared<zorvanta_launcher_lib::commands::launch::LaunchTimings>()));
    const auto counted = room_need_logged(*log);
    ASSERT_TRUE(counted) << testing::PrintToString(log->lines());
    EXPECT_GE(*counted, 200ull << 20);
    // The Java check afterwards took the answer: the instance now plays with the launcher's Java.
    EXPECT_EQ(instance_json(data, "j").at("java").at("kind"), "auto");
}

}  // namespace

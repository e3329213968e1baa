// Play benchmark (not a test): one launch installs the stand-in version; then, with every file
// present, ten Plays time the command to the JVM's spawn and to the stand-in game's main(), and
// count the requests the version servers saw. The same stand-in started by a bare `java` command
// line is the floor. Last, with the servers stopped, one more Play must start the game.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commands/launch/run.hpp"
#include "error/cmd_error.hpp"
#include "state/app_state.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.launch.hpp"
#include "zr_auth/manager.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_shell/app.hpp"
#include "zr_testkit/page_road.hpp"
#include "zr_testkit/temp_dir.hpp"

#include "play_stand_in.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace launch = zorvanta_launcher_lib::commands::launch;
using Clock = std::chrono::system_clock;

constexpr int timed_runs = 10;

double micros_since_epoch(Clock::time_point at) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count());
}

// The time the stand-in's main() wrote, once it has.
std::optional<double> read_stamp(const fs::path& file) {
    std::ifstream in(file);
    long long micros = 0;
    if (!(in >> micros)) return std::nullopt;
    return static_cast<double>(micros);
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::ranges::sort(values);
    const auto middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string load_average() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

struct PlayTiming {
    bool started = false;
    double spawn_ms = 0;  // the command to the game's spawn
    double main_ms = 0;   // the command to the game's main()
    std::string outcome;  // the last launch event's type
};

// One Play through the command's body, followed until the game has ended.
PlayTiming play_once(zr_rt::Runtime& runtime, const fs::path& stamp) {
    std::error_code ignored;
    fs::remove(stamp, ignored);
    struct Seen {
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<Clock::time_point> started;
        std::string last;
        bool closed = false;
    };
    auto seen = std::make_shared<Seen>();
    auto sink = std::make_shared<std::function<void(const launch::LaunchEventView&)>>(
        [seen](const launch::LaunchEventView& event) {
            const auto now = Clock::now();
            std::lock_guard lock(seen->mutex);
            if (std::holds_alternative<launch::LaunchEventView::Started>(event.value)) seen->started = now;
            seen->last = nlohmann::json::parse(to_json_text(event)).at("type").get<std::string>();
        });
    auto close = [seen] {
        std::lock_guard lock(seen->mutex);
        seen->closed = true;
        seen->changed.notify_all();
    };
    launch::LaunchSettings settings{8, false};
    const auto asked = Clock::now();
    auto answer = zr_rt::block_on(runtime, launch::play("bench", false, settings, sink, close));
    PlayTiming timing;
    std::unique_lock lock(seen->mutex);
    if (!answer) {
        timing.outcome = "error: " + answer.error().details;
        return timing;
    }
    if (!seen->changed.wait_for(lock, std::chrono::seconds(60), [&] { return seen->closed; })) {
        timing.outcome = "the game did not end within a minute";
        return timing;
    }
    timing.outcome = seen->last;
    const auto main_at = read_stamp(stamp);
    if (!seen->started || !main_at) return timing;
    timing.started = true;
    timing.spawn_ms = (micros_since_epoch(*seen->started) - micros_since_epoch(asked)) / 1000.0;
    timing.main_ms = (*main_at - micros_since_epoch(asked)) / 1000.0;
    return timing;
}

// The stand-in started by a bare `java` command line: the spawn to its main().
std::optional<double> bare_java_once(const fs::path& stamp) {
    const auto& game = zr_testkit::stand_in_game();
    std::error_code ignored;
    fs::remove(stamp, ignored);
    std::vector<std::string> words{game.java.string(), "-cp", game.classes.string(), game.main_class,
                                   "stamp:" + stamp.string(), "exit:0"};
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const auto asked = Clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return std::nullopt;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const auto main_at = read_stamp(stamp);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !main_at) return std::nullopt;
    return (*main_at - micros_since_epoch(asked)) / 1000.0;
}

int run() {
    zorvanta_launcher_lib::error::set_language_probe([] { return true; });
    zr_testkit::TempDir temp;
    const auto data = temp.path() / "data";
    auto created = zorvanta_launcher_lib::state::AppState::create(data, {"1.0", {}});
    if (!created) {
        std::cerr << "bench-play: the launcher's state: " << created.error() << "\n";
        return 1;
    }
    auto app_state = *created;
    zr_testkit::page_road_app()->manage(app_state);
    if (!app_state->auth()->store().add_or_find_offline("Ece")) {
        std::cerr << "bench-play: no offline account\n";
        return 1;
    }

    auto server = std::make_unique<zr_testkit::StandInServer>();
    const auto stamp = data / "instances/bench/minecraft/main-stamp.txt";
    zr_play_stand_in::serve_manifest(*server, {zr_play_stand_in::serve_version(*server, "bench-1",
                                                                               {"stamp:" + stamp.string(), "exit:0"})});
    zr_play_stand_in::use_stand_in_servers(app_state, *server);
    zr_play_stand_in::write_instance(data, "bench", "bench-1", std::nullopt, zr_play_stand_in::Hooks::None);
    auto runtime = zr_rt::Runtime::create({}).value();

    std::cout << "load average before: " << load_average() << "\n";
    const auto installing = play_once(*runtime, stamp);
    if (!installing.started) {
        std::cerr << "bench-play: the installing Play did not start the game (" << installing.outcome << ")\n";
        return 1;
    }
    std::cout << "first Play (installs): spawn " << installing.spawn_ms << " ms, main() " << installing.main_ms
              << " ms, requests " << server->requests().size() << "\n";

    server->clear_requests();
    std::vector<double> spawns, mains;
    for (int run = 0; run < timed_runs; ++run) {
        const auto timing = play_once(*runtime, stamp);
        if (!timing.started) {
            std::cerr << "bench-play: Play " << run + 1 << " did not start the game (" << timing.outcome << ")\n";
            return 1;
        }
        spawns.push_back(timing.spawn_ms);
        mains.push_back(timing.main_ms);
    }
    const auto requests = server->requests();
    std::map<std::string, int> by_target;
    for (const auto& request : requests) ++by_target[request.method + " " + request.target];

    std::vector<double> bare;
    for (int run = 0; run < timed_runs; ++run) {
        auto once = bare_java_once(temp.path() / "bare-stamp.txt");
        if (!once) {
            std::cerr << "bench-play: the bare java run failed\n";
            return 1;
        }
        bare.push_back(*once);
    }

    server->stop();
    const auto offline = play_once(*runtime, stamp);

    const double spawn = median(spawns), main_time = median(mains), floor = median(bare);
    const double main_goal = 1.5 * floor + spawn;
    std::printf("Play with every file present, medians of %d:\n", timed_runs);
    std::printf("  command to the JVM's spawn:   %8.1f ms   (goal: within 110 ms: %s)\n", spawn,
                spawn <= 110 ? "met" : "missed");
    std::printf("  command to the game's main(): %8.1f ms   (goal: within %.1f ms = 1.5 x bare + spawn: %s)\n",
                main_time, main_goal, main_time <= main_goal ? "met" : "missed");
    std::printf("  bare java to main() (floor):  %8.1f ms\n", floor);
    std::printf("  network requests in %d Plays: %zu   (goal: none: %s)\n", timed_runs, requests.size(),
                requests.empty() ? "met" : "missed");
    for (const auto& [what, count] : by_target) std::printf("    %dx %s\n", count, what.c_str());
    std::printf("offline Play (servers stopped): %s", offline.started ? "the game started" : "FAILED");
    if (offline.started) std::printf(", spawn %.1f ms, main() %.1f ms", offline.spawn_ms, offline.main_ms);
    else std::printf(" (%s)", offline.outcome.c_str());
    std::printf("\nload average after: %s\n", load_average().c_str());

    runtime->shutdown();
    zorvanta_launcher_lib::commands::java::install_service(nullptr);
    return offline.started ? 0 : 1;
}

}  // namespace

int main() {
    try {
        return run();
    } catch (const std::exception& failure) {
        std::cerr << "bench-play: " << failure.what() << "\n";
        return 1;
    }
}

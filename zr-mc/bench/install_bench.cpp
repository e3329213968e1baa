// The install benchmark (run by scripts/bench-install, not a test): installs a generated
// version from a loopback stand-in served by a child process, verifies it at size-only and
// full-digest levels, and measures the machine's limits beside it: hashing on all cores, a
// bare stat of every file, and curl --parallel fetching the same files.
#include "../tests/e2e/fake_version.hpp"
#include "../tests/java_support.hpp"
#include "../tests/support.hpp"

#include <zr_mc/game_paths.hpp>
#include <zr_mc/install/install.hpp>
#include <zr_mc/version/manifest.hpp>
#include <zr_mc/version/resolve.hpp>
#include <zr_net/hash.hpp>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace zr_mc;

namespace {

constexpr std::size_t objects = 4000;
constexpr std::size_t big_library = 4'000'000;
// The stand-in serves its connections on this many threads (ZR_STAND_IN_THREADS overrides), so
// that one serving thread sets the pace of neither the install nor curl.
constexpr unsigned stand_in_threads = 4;

double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
// Context switches of every thread of this process (the stand-in runs in another).
long context_switches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

boost::asio::awaitable<std::expected<install::InstallOutcome, Error>> install_once(const paths::GamePaths& game,
                                                                                   install::InstallContext context,
                                                                                   std::string id) {
    auto manifest = co_await version::manifest::fetch_version_manifest(game, false);
    if (!manifest) co_return std::unexpected(manifest.error());
    auto resolved = co_await version::resolve::resolve_version(game, id, &*manifest);
    if (!resolved) co_return std::unexpected(resolved.error());
    co_return co_await install::install_version(game, context, *resolved);
}

struct Timed {
    double wall = 0, cpu = 0;
    long switches = 0;
    std::string stages;
    double java = 0;  // the Java step's share of the wall time: it fetches no game file
};

Timed run_install(zr_mc_test::Runtime& rt, const paths::GamePaths& game, install::CheckLevel level, const std::string& id) {
    install::InstallContext context;
    context.concurrency = 16;
    context.check = level;
    context.java_setting = {zr_mc::instance::JavaSetting::Custom{zr_mc_test::system_jdk().string()}};
    auto wall = now_seconds(), cpu = cpu_seconds();
    auto switches = context_switches();
    auto result = rt.run(install_once(game, context, id));
    Timed timed{now_seconds() - wall, cpu_seconds() - cpu, context_switches() - switches, {}};
    if (!result) {
        std::fprintf(stderr, "install failed: %s\n", to_string(result.error()).c_str());
        std::exit(1);
    }
    timed.stages = result->timings.text();
    for (const auto& [name, milliseconds] : result->timings.stages())
        if (std::string_view(name) == "java") timed.java = static_cast<double>(milliseconds) / 1000.0;
    return timed;
}

// The check of every file of the version, alone: what a launch of an installed version pays.
double verify(zr_mc_test::Runtime& rt, const paths::GamePaths& game, const zr_mc_e2e::FakeVersion& version,
              install::CheckLevel level) {
    install::FileSet set;
    set.stage = install::InstallStage::Assets;
    set.concurrency = 32;
    for (const auto& file : version.files) {
        fs::path path;
        if (file.path.starts_with("/objects/")) path = game.data_dir / "assets/objects" / file.path.substr(9);
        else if (file.path.starts_with("/libraries/")) path = game.data_dir / "libraries" / file.path.substr(11);
        else continue;
        auto item = zr_net::download::Download::with_sha1("http://127.0.0.1:1" + file.path, path, zr_mc_test::sha1_hex(file.bytes));
        item.size = file.bytes.size();
        set.items.push_back(std::move(item));
    }
    install::InstallContext context;
    context.check = level;
    auto start = now_seconds();
    auto result = rt.run(install::ensure_files(game, context, std::move(set)));
    if (!result) {
        std::fprintf(stderr, "verify failed: %s\n", to_string(result.error()).c_str());
        std::exit(1);
    }
    return now_seconds() - start;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    auto n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The CPU time of another process (the stand-in), from its /proc record: when it nears the
// wall time times the stand-in's threads, the stand-in sets the pace.
double process_cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double children_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One round's figures; the rounds alternate the install and curl on the same loaded machine.
struct Round {
    Timed install, size_only, full;
    double verify_size = 0, verify_full = 0, stat_time = 0, hash_time = 0, curl_time = 0, curl_cpu = 0;
    double server_install_cpu = 0, server_curl_cpu = 0;  // the stand-in's CPU time meanwhile
    bool curl_ok = true;
    std::size_t files_on_disk = 0;
    std::uint64_t bytes_on_disk = 0;
};

Round run_round(zr_mc_test::Runtime& rt, const paths::GamePaths& base, const zr_mc_e2e::FakeVersion& version,
                const std::string& origin, const fs::path& work, pid_t server) {
    Round round;
    auto game = base;
    game.data_dir = work / "data";
    fs::remove_all(work);
    fs::create_directories(work);
    auto server_cpu = process_cpu_seconds(server);
    round.install = run_install(rt, game, install::CheckLevel::Full, version.id);
    round.server_install_cpu = process_cpu_seconds(server) - server_cpu;
    round.size_only = run_install(rt, game, install::CheckLevel::SizeOnly, version.id);
    round.full = run_install(rt, game, install::CheckLevel::Full, version.id);
    round.verify_size = verify(rt, game, version, install::CheckLevel::SizeOnly);
    round.verify_full = verify(rt, game, version, install::CheckLevel::Full);

    // The files on disk, for the limits below.
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(game.data_dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    for (const auto& f : files) round.bytes_on_disk += fs::file_size(f);
    round.files_on_disk = files.size();

    auto stat_start = now_seconds();
    struct stat info {};
    for (const auto& f : files) ::stat(f.c_str(), &info);
    round.stat_time = now_seconds() - stat_start;

    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    auto hash_start = now_seconds();
    {
        std::atomic<std::size_t> next{0};
        std::vector<std::jthread> threads;
        for (unsigned t = 0; t < cores; ++t)
            threads.emplace_back([&] {
                for (std::size_t i; (i = next.fetch_add(1)) < files.size();)
                    (void)zr_net::hash::file_digest_blocking(files[i], zr_net::hash::HashKind::Sha1);
            });
    }
    round.hash_time = now_seconds() - hash_start;

    // curl --parallel over the same files into a fresh folder; its CPU time is that of the
    // children waited for meanwhile (the shell and curl).
    auto list = work / "curl.txt";
    {
        std::ofstream out(list);
        std::size_t n = 0;
        for (const auto& file : version.files) out << "url = \"" << origin << file.path << "\"\noutput = \"" << (work / "curl" / std::to_string(n++)).string() << "\"\n";
    }
    fs::create_directories(work / "curl");
    auto curl_start = now_seconds();
    auto curl_cpu_start = children_cpu_seconds();
    server_cpu = process_cpu_seconds(server);
    auto command = "curl --silent --fail --parallel --parallel-max 32 --parallel-immediate -K '" + list.string() + "' 2>/dev/null";
    round.curl_ok = std::system(command.c_str()) == 0;
    round.curl_time = now_seconds() - curl_start;
    round.curl_cpu = children_cpu_seconds() - curl_cpu_start;
    round.server_curl_cpu = process_cpu_seconds(server) - server_cpu;
    fs::remove_all(work);
    return round;
}

void print_round(const Round& r, const zr_mc_e2e::FakeVersion& version) {
    double mb = static_cast<double>(version.total_bytes) / 1e6;
    auto files = static_cast<double>(version.files.size());
    std::printf("install: wall %.3f s, %.0f files/s, %.1f MB/s, CPU %.3f s (stages in ms: %s)\n", r.install.wall,
                files / r.install.wall, mb / r.install.wall, r.install.cpu, r.install.stages.c_str());
    std::printf("install: %.1f context switches per file\n", static_cast<double>(r.install.switches) / files);
    double files_wall = r.install.wall - r.install.java;
    std::printf("install without the Java step: wall %.3f s, %.0f files/s, %.1f MB/s\n", files_wall, files / files_wall,
                mb / files_wall);
    std::printf("curl --parallel (32): wall %.3f s, %.0f files/s, %.1f MB/s, CPU %.3f s%s\n", r.curl_time,
                files / r.curl_time, mb / r.curl_time, r.curl_cpu, r.curl_ok ? "" : " (curl failed)");
    std::printf("stand-in CPU: %.3f s during the install, %.3f s during curl\n", r.server_install_cpu,
                r.server_curl_cpu);
    std::printf("re-install, size-only check: wall %.3f s, CPU %.3f s\n", r.size_only.wall, r.size_only.cpu);
    std::printf("re-install, full-digest check: wall %.3f s, CPU %.3f s\n", r.full.wall, r.full.cpu);
    std::printf("verify of the version's %zu files alone: size-only %.3f s, full-digest %.3f s\n",
                version.files.size() - 3, r.verify_size, r.verify_full);
    std::printf("limit, bare stat of %zu files: %.3f s\n", r.files_on_disk, r.stat_time);
    std::printf("limit, SHA-1 of %zu files (%.1f MB) on %u cores: %.3f s\n", r.files_on_disk,
                static_cast<double>(r.bytes_on_disk) / 1e6, std::max(1u, std::thread::hardware_concurrency()),
                r.hash_time);
    std::printf("ratios: install without the Java step/curl wall %.2f, full verify/hash limit %.2f, size verify/stat limit %.2f\n",
                files_wall / r.curl_time, r.verify_full / r.hash_time, r.verify_size / r.stat_time);
}

double load_average() {
    double load = 0;
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1) load = 0;
        std::fclose(file);
    }
    return load;
}

}  // namespace

// Usage: zr_mc_bench_install [rounds]
int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return 1;
    pid_t server_pid = ::fork();
    if (server_pid == 0) {  // the stand-in, in a process of its own so its CPU is not counted
        const char* threads = std::getenv("ZR_STAND_IN_THREADS");
        zr_testkit::StandInServer server(
            {.threads = threads ? static_cast<unsigned>(std::max(1, std::atoi(threads))) : stand_in_threads});
        auto version = zr_mc_e2e::make_fake_version(server.origin(), objects, big_library);
        zr_mc_e2e::serve(server, version);
        std::uint16_t port = server.port();
        if (::write(pipe_fds[1], &port, sizeof port) != sizeof port) return 1;
        ::pause();
        return 0;
    }
    std::uint16_t port = 0;
    if (::read(pipe_fds[0], &port, sizeof port) != sizeof port) return 1;
    auto origin = "http://127.0.0.1:" + std::to_string(port);
    auto version = zr_mc_e2e::make_fake_version(origin, objects, big_library);
    auto work = fs::temp_directory_path() / ("zr-bench-install-" + std::to_string(::getpid()));

    zr_net::client::ClientConfig config;
    config.user_agent = "ZorvantaLauncher/bench";
    paths::GamePaths game;
    game.platform = paths::host_platform();
    game.client = std::make_shared<const zr_net::client::HttpClient>(
        zr_net::client::HttpClient::create(config, zr_net::client::RedirectPolicy::limited(5)).value());
    game.servers.version_manifest = origin + "/mc/game/version_manifest_v2.json";
    game.servers.asset_objects = origin + "/objects";
    zr_mc_test::Runtime rt;

    std::printf("version: %zu files, %.1f MB (%zu asset objects)\n", version.files.size(),
                static_cast<double>(version.total_bytes) / 1e6, version.object_count);
    std::vector<Round> all;
    double load_before = load_average();
    for (int r = 0; r < rounds; ++r) {
        all.push_back(run_round(rt, game, version, origin, work, server_pid));
        if (rounds > 1) std::printf("round %d (load %.1f):\n", r + 1, load_average());
        print_round(all.back(), version);
    }
    ::kill(server_pid, SIGTERM);
    ::waitpid(server_pid, nullptr, 0);
    if (rounds > 1) {
        auto med = [&](auto field) {
            std::vector<double> values;
            for (const auto& round : all) values.push_back(field(round));
            return median(values);
        };
        std::printf("medians of %d rounds (load %.1f before, %.1f after):\n", rounds, load_before, load_average());
        std::printf("  install without the Java step: wall %.3f s, CPU %.3f s; curl: wall %.3f s, CPU %.3f s; ratio %.2f\n",
                    med([](const Round& r) { return r.install.wall - r.install.java; }),
                    med([](const Round& r) { return r.install.cpu; }), med([](const Round& r) { return r.curl_time; }),
                    med([](const Round& r) { return r.curl_cpu; }),
                    med([](const Round& r) { return (r.install.wall - r.install.java) / r.curl_time; }));
        std::printf("  stand-in CPU: %.3f s during the install, %.3f s during curl\n",
                    med([](const Round& r) { return r.server_install_cpu; }),
                    med([](const Round& r) { return r.server_curl_cpu; }));
        std::printf("  verify: size-only %.3f s / stat %.3f s = %.2f; full-digest %.3f s / hash %.3f s = %.2f\n",
                    med([](const Round& r) { return r.verify_size; }), med([](const Round& r) { return r.stat_time; }),
                    med([](const Round& r) { return r.verify_size / r.stat_time; }),
                    med([](const Round& r) { return r.verify_full; }), med([](const Round& r) { return r.hash_time; }),
                    med([](const Round& r) { return r.verify_full / r.hash_time; }));
    }
    return 0;
}

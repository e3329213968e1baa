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

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace zr_mc;

namespace {

constexpr std::size_t objects = 4000;
constexpr std::size_t big_library = 4'000'000;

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

}  // namespace

int main() {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return 1;
    pid_t server_pid = ::fork();
    if (server_pid == 0) {  // the stand-in, in a process of its own so its CPU is not counted
        zr_testkit::StandInServer server;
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
    fs::remove_all(work);
    fs::create_directories(work);

    zr_net::client::ClientConfig config;
    config.user_agent = "ZorvantaLauncher/bench";
    paths::GamePaths game;
    game.data_dir = work / "data";
    game.platform = paths::host_platform();
    game.client = std::make_shared<const zr_net::client::HttpClient>(
        zr_net::client::HttpClient::create(config, zr_net::client::RedirectPolicy::limited(5)).value());
    game.servers.version_manifest = origin + "/mc/game/version_manifest_v2.json";
    game.servers.asset_objects = origin + "/objects";
    zr_mc_test::Runtime rt;

    auto install = run_install(rt, game, install::CheckLevel::Full, version.id);
    auto size_only = run_install(rt, game, install::CheckLevel::SizeOnly, version.id);
    auto full = run_install(rt, game, install::CheckLevel::Full, version.id);
    double verify_size = verify(rt, game, version, install::CheckLevel::SizeOnly);
    double verify_full = verify(rt, game, version, install::CheckLevel::Full);

    // The files on disk, for the limits below.
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(game.data_dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::uint64_t bytes_on_disk = 0;
    for (const auto& f : files) bytes_on_disk += fs::file_size(f);

    auto stat_start = now_seconds();
    struct stat info {};
    for (const auto& f : files) ::stat(f.c_str(), &info);
    double stat_time = now_seconds() - stat_start;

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
    double hash_time = now_seconds() - hash_start;

    // curl --parallel over the same files into a fresh folder.
    auto list = work / "curl.txt";
    {
        std::ofstream out(list);
        std::size_t n = 0;
        for (const auto& file : version.files) out << "url = \"" << origin << file.path << "\"\noutput = \"" << (work / "curl" / std::to_string(n++)).string() << "\"\n";
    }
    fs::create_directories(work / "curl");
    auto curl_start = now_seconds();
    auto command = "curl --silent --fail --parallel --parallel-max 32 --parallel-immediate -K '" + list.string() + "' 2>/dev/null";
    int curl_status = std::system(command.c_str());
    double curl_time = now_seconds() - curl_start;

    ::kill(server_pid, SIGTERM);
    ::waitpid(server_pid, nullptr, 0);
    fs::remove_all(work);

    double mb = static_cast<double>(version.total_bytes) / 1e6;
    std::printf("version: %zu files, %.1f MB (%zu asset objects)\n", version.files.size(), mb, version.object_count);
    std::printf("install: wall %.3f s, %.0f files/s, %.1f MB/s, CPU %.3f s (stages in ms: %s)\n", install.wall,
                static_cast<double>(version.files.size()) / install.wall, mb / install.wall, install.cpu,
                install.stages.c_str());
    std::printf("install: %.1f context switches per file\n",
                static_cast<double>(install.switches) / static_cast<double>(version.files.size()));
    double files_wall = install.wall - install.java;
    std::printf("install without the Java step: wall %.3f s, %.0f files/s, %.1f MB/s\n", files_wall,
                static_cast<double>(version.files.size()) / files_wall, mb / files_wall);
    std::printf("curl --parallel (32): wall %.3f s, %.0f files/s, %.1f MB/s%s\n", curl_time,
                static_cast<double>(version.files.size()) / curl_time, mb / curl_time, curl_status == 0 ? "" : " (curl failed)");
    std::printf("re-install, size-only check: wall %.3f s, CPU %.3f s\n", size_only.wall, size_only.cpu);
    std::printf("re-install, full-digest check: wall %.3f s, CPU %.3f s\n", full.wall, full.cpu);
    std::printf("verify of the version's %zu files alone: size-only %.3f s, full-digest %.3f s\n",
                version.files.size() - 3, verify_size, verify_full);
    std::printf("limit, bare stat of %zu files: %.3f s\n", files.size(), stat_time);
    std::printf("limit, SHA-1 of %zu files (%.1f MB) on %u cores: %.3f s\n", files.size(),
                static_cast<double>(bytes_on_disk) / 1e6, cores, hash_time);
    std::printf("ratios: install without the Java step/curl wall %.2f, full verify/hash limit %.2f, size verify/stat limit %.2f\n",
                files_wall / curl_time, verify_full / hash_time, verify_size / stat_time);
    return 0;
}

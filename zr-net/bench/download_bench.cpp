// Download benchmark: 4,000 small files and one 50 MB file from a loopback stand-in server
// with 20 ms of added latency per answer, fetched by the launcher's download set and, on the
// same set, by the curl command-line tool (--parallel --parallel-max 16) as the baseline.
//
// The stand-in runs in a child process so that the figures of this process (CPU time, peak
// resident memory) are the client's alone. Not a test: run it by hand.
//
//   build/zr-net/zr_net_bench [small-count] [big-megabytes] [rounds]

#include "zr_net/download.hpp"
#include "zr_net/hash.hpp"

#include <zr_rt/runtime.hpp>
#include <zr_testkit/stand_in_server.hpp>
#include <zr_testkit/temp_dir.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct FileSpec {
    std::string name;
    std::uint64_t size = 0;
    std::string sha1;
};

std::string make_content(std::size_t index, std::size_t size) {
    std::string out(size, '\0');
    std::uint64_t state = index * 0x9E3779B97F4A7C15ull + 1;
    for (auto& c : out) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        c = static_cast<char>(state);
    }
    return out;
}

// The child: builds the files, serves them and answers "c" (connections so far) and "q".
[[noreturn]] void serve(int to_parent, int from_parent, std::size_t small_count, std::size_t big_mb) {
    zr_testkit::StandInServer server;
    FILE* out = fdopen(to_parent, "w");
    for (std::size_t i = 0; i <= small_count; ++i) {
        bool big = i == small_count;
        auto size = big ? big_mb * 1000 * 1000 : 1024 + (i * 7919) % 15360;  // 1 to 16 KiB
        auto bytes = make_content(i, size);
        zr_net::hash::Hasher hasher(zr_net::hash::HashKind::Sha1);
        hasher.update(bytes);
        auto name = big ? std::string("big/client.bin") : "objects/" + std::to_string(i % 256) + "/" + std::to_string(i);
        std::fprintf(out, "%s %zu %s\n", name.c_str(), size, zr_net::hash::hex_digest(std::move(hasher)).c_str());
        server.route("GET", "/" + name, zr_testkit::Response::file(std::move(bytes)));
    }
    server.set_latency(20ms);
    std::fprintf(out, "ready %u\n", server.port());
    std::fflush(out);
    FILE* in = fdopen(from_parent, "r");
    char command[16];
    while (std::fgets(command, sizeof command, in) != nullptr) {
        if (command[0] == 'q')
            break;
        std::fprintf(out, "%llu\n", static_cast<unsigned long long>(server.connections()));
        std::fflush(out);
    }
    server.stop();
    std::_Exit(0);
}

// A small helper forked at start, before this process grows, that runs the curl tool on
// request: a child forked from the big client process would count the client's pages in its
// peak resident memory. Reads a config path per line; answers "status cpu-seconds peak-kib".
[[noreturn]] void run_curl_on_request(int to_parent, int from_parent) {
    FILE* in = fdopen(from_parent, "r");
    FILE* out = fdopen(to_parent, "w");
    char path[4096];
    while (std::fgets(path, sizeof path, in) != nullptr) {
        std::string config(path);
        if (!config.empty() && config.back() == '\n')
            config.pop_back();
        if (config == "q")
            break;
        pid_t pid = fork();
        if (pid == 0) {
            execlp("curl", "curl", "--parallel", "--parallel-max", "16", "--create-dirs", "--fail", "--silent",
                   "--no-progress-meter", "--show-error", "--config", config.c_str(), static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::fprintf(out, "%d %.3f %ld %ld\n", code, cpu, usage.ru_maxrss, usage.ru_nvcsw + usage.ru_nivcsw);
        std::fflush(out);
    }
    std::_Exit(0);
}

struct Figures {
    std::string tool;
    std::string set;
    std::size_t files = 0;
    std::uint64_t bytes = 0;
    double wall = 0;
    double cpu = 0;
    long peak_rss_kib = 0;
    std::uint64_t connections = 0;
    long switches = 0;  // voluntary and involuntary context switches
    bool ok = true;
};

// VmHWM: the peak since the last reset through /proc/self/clear_refs.
long peak_rss_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    return 0;
}

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

void print(const Figures& f) {
    double mb = static_cast<double>(f.bytes) / 1e6;
    std::printf("%-12s %-7s files %5zu  %8.1f MB  wall %6.2f s  %8.1f files/s  %7.1f MB/s  connections %4llu  "
                "peak RSS %6.1f MiB  CPU %6.2f s  CPU/file %6.1f us  switches/file %5.1f%s\n",
                f.tool.c_str(), f.set.c_str(), f.files, mb, f.wall, static_cast<double>(f.files) / f.wall,
                mb / f.wall, static_cast<unsigned long long>(f.connections), static_cast<double>(f.peak_rss_kib) / 1024,
                f.cpu, f.cpu * 1e6 / static_cast<double>(f.files),
                static_cast<double>(f.switches) / static_cast<double>(f.files), f.ok ? "" : "  FAILED");
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t small_count = argc > 1 ? std::stoul(argv[1]) : 4000;
    std::size_t big_mb = argc > 2 ? std::stoul(argv[2]) : 50;

    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0)
        return 1;
    pid_t server_pid = fork();
    if (server_pid == 0) {
        close(up[0]);
        close(down[1]);
        serve(up[1], down[0], small_count, big_mb);
    }
    close(up[1]);
    close(down[0]);
    int curl_down[2], curl_up[2];
    if (pipe(curl_down) != 0 || pipe(curl_up) != 0)
        return 1;
    pid_t curl_runner = fork();
    if (curl_runner == 0) {
        close(curl_up[0]);
        close(curl_down[1]);
        run_curl_on_request(curl_up[1], curl_down[0]);
    }
    close(curl_up[1]);
    close(curl_down[0]);
    FILE* from_curl_runner = fdopen(curl_up[0], "r");
    FILE* to_curl_runner = fdopen(curl_down[1], "w");
    FILE* from_server = fdopen(up[0], "r");
    FILE* to_server = fdopen(down[1], "w");
    auto connections = [&] {
        std::fprintf(to_server, "c\n");
        std::fflush(to_server);
        unsigned long long n = 0;
        if (std::fscanf(from_server, "%llu", &n) != 1)
            n = 0;
        return static_cast<std::uint64_t>(n);
    };

    std::vector<FileSpec> files;
    unsigned port = 0;
    char line[512];
    while (std::fgets(line, sizeof line, from_server) != nullptr) {
        std::istringstream fields(line);
        FileSpec spec;
        fields >> spec.name;
        if (spec.name == "ready") {
            fields >> port;
            break;
        }
        fields >> spec.size >> spec.sha1;
        files.push_back(spec);
    }
    std::string origin = "http://127.0.0.1:" + std::to_string(port) + "/";
    std::vector<FileSpec> small_set(files.begin(), files.end() - 1);
    std::vector<FileSpec> big_set(files.end() - 1, files.end());

    zr_rt::RuntimeOptions runtime_options;
    if (const char* workers = std::getenv("ZR_BENCH_WORKERS"))
        runtime_options.workers = static_cast<unsigned>(std::stoul(workers));
    if (const char* blocking = std::getenv("ZR_BENCH_BLOCKING"))
        runtime_options.blocking_threads = static_cast<unsigned>(std::stoul(blocking));
    auto runtime = zr_rt::Runtime::create(runtime_options).value();
    // As the launcher does at start-up.
    zr_rt::install(runtime);
    zr_net::client::ClientConfig config;
    config.user_agent = zr_net::client::launcher_user_agent("bench", "https://zorvanta.invalid");
    auto client = zr_net::client::HttpClient::create(config, zr_net::client::RedirectPolicy::limited(10)).value();

    auto run_ours = [&](const std::vector<FileSpec>& set, std::string label) {
        zr_testkit::TempDir folder("zr-bench-ours-");
        std::vector<zr_net::download::Download> entries;
        for (const auto& spec : set) {
            auto entry = zr_net::download::Download::with_sha1(origin + spec.name, folder.path() / spec.name, spec.sha1);
            entry.size = spec.size;
            entries.push_back(std::move(entry));
        }
        Figures f{"zr_net", label, set.size()};
        for (const auto& spec : set)
            f.bytes += spec.size;
        std::ofstream("/proc/self/clear_refs") << "5";  // peak resident memory counts from here
        auto before_connections = connections();
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        auto start = std::chrono::steady_clock::now();
        auto result = zr_rt::block_on(*runtime, zr_net::download::download_all(std::move(entries), client,
                                                                                zr_net::download::DownloadOptions{}));
        f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        f.cpu = seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) - seconds(before.ru_stime);
        f.switches = after.ru_nvcsw + after.ru_nivcsw - before.ru_nvcsw - before.ru_nivcsw;
        f.peak_rss_kib = peak_rss_kib();
        f.connections = connections() - before_connections;
        f.ok = result.has_value() && result->downloaded == set.size();
        if (!result)
            std::fprintf(stderr, "zr_net: %s\n", zr_net::error::to_string(result.error()).c_str());
        return f;
    };

    auto run_curl = [&](const std::vector<FileSpec>& set, std::string label) {
        zr_testkit::TempDir folder("zr-bench-curl-");
        auto config_file = folder.path() / "curl.config";
        {
            std::ofstream out(config_file);
            for (const auto& spec : set)
                out << "url = \"" << origin << spec.name << "\"\noutput = \"" << (folder.path() / "out" / spec.name).string()
                    << "\"\n";
        }
        Figures f{"curl tool", label, set.size()};
        for (const auto& spec : set)
            f.bytes += spec.size;
        auto before_connections = connections();
        auto start = std::chrono::steady_clock::now();
        std::fprintf(to_curl_runner, "%s\n", config_file.c_str());
        std::fflush(to_curl_runner);
        int status = 1;
        double cpu = 0;
        long peak = 0;
        long switches = 0;
        if (std::fscanf(from_curl_runner, "%d %lf %ld %ld", &status, &cpu, &peak, &switches) != 4)
            status = 1;
        f.switches = switches;
        f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        f.cpu = cpu;
        f.peak_rss_kib = peak;
        f.connections = connections() - before_connections;
        f.ok = status == 0;
        return f;
    };

    std::size_t rounds = argc > 3 ? std::stoul(argv[3]) : 3;
    std::printf("stand-in: %zu small files, one %zu MB file, 20 ms added latency per answer; %zu rounds, "
                "the tools taking turns; the median round of each is shown\n",
                small_count, big_mb, rounds);
    struct Set {
        std::string label;
        const std::vector<FileSpec>* files;
    };
    const Set sets[] = {{"all", &files}, {"small", &small_set}, {"big", &big_set}};
    std::vector<Figures> all;
    for (const auto& set : sets) {
        std::vector<Figures> ours, theirs;
        for (std::size_t round = 0; round < rounds; ++round) {
            ours.push_back(run_ours(*set.files, set.label));
            theirs.push_back(run_curl(*set.files, set.label));
        }
        for (auto* runs : {&ours, &theirs}) {
            for (const auto& f : *runs)
                std::printf("  round: "), print(f);
            std::sort(runs->begin(), runs->end(), [](const Figures& a, const Figures& b) { return a.wall < b.wall; });
            all.push_back((*runs)[runs->size() / 2]);
        }
    }
    std::printf("median rounds:\n");
    for (const auto& f : all)
        print(f);

    std::fprintf(to_server, "q\n");
    std::fflush(to_server);
    waitpid(server_pid, nullptr, 0);
    std::fprintf(to_curl_runner, "q\n");
    std::fflush(to_curl_runner);
    waitpid(curl_runner, nullptr, 0);
    runtime->shutdown();
    bool ok = true;
    for (const auto& f : all)
        ok = ok && f.ok;
    return ok ? 0 : 1;
}

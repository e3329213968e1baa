// Creates many instances in a temporary folder and times listing them: the library screen
// lists every instance at each visit, so this must stay quick for large libraries.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "zr_mc/instance/store.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

long peak_rss_kib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zr_mc::instance::store;
    using clock = std::chrono::steady_clock;
    int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    auto runtime = *zr_rt::Runtime::create();
    zr_testkit::TempDir dir;
    auto instances = dir.path() / "instances";

    auto started = clock::now();
    for (int i = 0; i < count; ++i) {
        NewInstance request{.name = "Dünya " + std::to_string(i), .mc_version = "1.21.1"};
        if (!zr_rt::block_on(*runtime, create_instance(instances, request))) return 1;
    }
    auto create_ms = std::chrono::duration<double, std::milli>(clock::now() - started).count();

    long rss_before = peak_rss_kib();
    std::vector<double> runs;
    for (int run = 0; run < 11; ++run) {
        auto begin = clock::now();
        auto listed = zr_rt::block_on(*runtime, list_instances(instances));
        runs.push_back(std::chrono::duration<double, std::milli>(clock::now() - begin).count());
        if (!listed || listed->size() != static_cast<std::size_t>(count)) return 1;
    }
    std::sort(runs.begin(), runs.end());
    std::printf("instances: %d\ncreate all: %.0f ms (%.2f ms each)\nlist: median %.1f ms, best %.1f ms, worst %.1f ms (11 runs)\n"
                "peak resident memory: %ld KiB (%+ld KiB while listing)\n",
                count, create_ms, create_ms / count, runs[runs.size() / 2], runs.front(), runs.back(), peak_rss_kib(),
                peak_rss_kib() - rss_before);
    return 0;
}

// Measuring an instance's folder: a walk that is stopped answers the cancellation and leaves the
// last measurement as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "commands/library/instance_files.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

TEST(DiskUsage, AStoppedWalkAnswersCancelledAndIsNotKept) {
    namespace library = zorvanta_launcher_lib::commands::library;
    zr_testkit::TempDir dir;
    const auto instances = dir.path() / "instances";
    // Deep enough that the signature does not read them, many enough that the walk takes a while.
    constexpr int folders = 40, per_folder = 1000;
    for (int f = 0; f < folders; ++f) {
        const auto folder = instances / "big" / "minecraft" / "saves" / "w" / ("r" + std::to_string(f));
        std::filesystem::create_directories(folder);
        for (int i = 0; i < per_folder; ++i) {
            const int fd = ::open((folder / std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
    }

    zr_testkit::TestRuntime rt;
    std::atomic<bool> over{false};
    std::expected<zorvanta_launcher_lib::commands::library::InstanceDiskUsageView, zorvanta_launcher_lib::error::CmdError>
        answer;
    std::thread walk([&] {
        answer = rt.run(library::measure_instance(instances, "big", "r1"));
        over = true;
    });
    // A stop for another request changes nothing; the one for this request lands once the walk runs.
    while (!over) {
        library::stop_measurement("someone-else");
        library::stop_measurement("r1");
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    walk.join();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().code, "IPTAL");
    EXPECT_EQ(answer.error().details, "the measurement was stopped");

    auto whole = rt.run(library::measure_instance(instances, "big", "r2"));
    ASSERT_TRUE(whole) << whole.error().details;
    EXPECT_EQ(whole->files, static_cast<std::uint64_t>(folders * per_folder));
    EXPECT_EQ(whole->bytes, 0u);
}

}  // namespace

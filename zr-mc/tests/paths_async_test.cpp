#include "zr_mc/paths_async.hpp"

#include <gtest/gtest.h>

#include "zr_rt/runtime.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zr_mc::paths;

TEST(WriteFileAsync, WritesOnTheBlockingPoolAndFailsLikeTheSynchronousWrites) {
    auto runtime = zr_rt::Runtime::create({});
    ASSERT_TRUE(runtime) << runtime.error();
    zr_testkit::TempDir dir;
    fs::create_directories(dir.path() / "taken" / "inside");
    for (bool durable : {true, false}) {
        SCOPED_TRACE(durable ? "synced" : "atomic");
        auto write = [durable](fs::path target, std::string text) {
            std::vector<std::uint8_t> bytes(text.begin(), text.end());
            return durable ? write_file_synced_async(std::move(target), std::move(bytes))
                           : write_file_atomic_async(std::move(target), std::move(bytes));
        };
        auto target = dir.path() / (durable ? "s" : "a") / "state.json";
        auto written = zr_rt::block_on(**runtime, write(target, "{\"one\":1}"));
        ASSERT_TRUE(written) << zr_mc::to_string(written.error());
        EXPECT_EQ(zr_testkit::read_file(target), "{\"one\":1}");

        // A folder in the target's place: I/O at the target, no temporary file left.
        auto refused = zr_rt::block_on(**runtime, write(dir.path() / "taken", "x"));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, zr_mc::ErrorKind::Io);
        EXPECT_EQ(refused.error().path, dir.path() / "taken");
        for (const auto& entry : fs::directory_iterator(dir.path())) EXPECT_FALSE(entry.path().extension() == ".tmp") << entry.path();
    }
}

}  // namespace

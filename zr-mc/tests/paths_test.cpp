#include "zr_mc/paths.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <thread>

#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zr_mc::paths;

using zr_testkit::read_file;
using zr_testkit::TempDir;

std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(TempPathBeside, NamesAFreshUuidBesideTheTarget) {
    auto a = temp_path_beside("/data/accounts.json");
    auto b = temp_path_beside("/data/accounts.json");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.parent_path(), fs::path("/data"));
    EXPECT_TRUE(std::regex_match(a.filename().string(), std::regex(R"(accounts\.json\.[0-9a-f]{32}\.tmp)")));
    EXPECT_TRUE(std::regex_match(temp_path_beside("/data/..").filename().string(), std::regex(R"(\.[0-9a-f]{32}\.tmp)")));
}

TEST(WriteFileSynced, CreatesParentsAndReplacesWhole) {
    TempDir dir;
    for (bool durable : {true, false}) {
        SCOPED_TRACE(durable ? "synced" : "atomic");
        auto target = dir.path() / (durable ? "a" : "b") / "b" / "state.json";
        auto write = [&](std::string_view text) { return durable ? write_file_synced(target, text) : write_file_atomic(target, text); };
        ASSERT_TRUE(write("{\"one\":1}"));
        EXPECT_EQ(read_file(target), "{\"one\":1}");
        ASSERT_TRUE(write(""));
        EXPECT_TRUE(fs::exists(target));
        EXPECT_EQ(read_file(target), "");
        EXPECT_EQ(entries(target.parent_path()), 1u);
    }
}

TEST(WriteFileSynced, FolderTargetFailsAtRenameAndLeavesNoTemporary) {
    TempDir dir;
    fs::create_directories(dir.path() / "target" / "inside");
    auto result = write_file_synced(dir.path() / "target", "x");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, zr_mc::ErrorKind::Io);
    EXPECT_EQ(result.error().path, dir.path() / "target");
    EXPECT_TRUE(zr_mc::to_string(result.error()).starts_with("I/O error at " + (dir.path() / "target").string() + ": "));
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(WriteFileSynced, ConcurrentWritersLeaveOneWholeContent) {
    TempDir dir;
    auto target = dir.path() / "state.json";
    std::string first(200000, 'a'), second(200000, 'b');
    for (int round = 0; round < 5; ++round) {
        std::thread one([&] { EXPECT_TRUE(write_file_synced(target, first)); });
        std::thread two([&] { EXPECT_TRUE(write_file_synced(target, second)); });
        one.join();
        two.join();
        auto content = read_file(target);
        EXPECT_TRUE(content == first || content == second);
    }
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(EnsureLayout, CreatesTheGameFoldersAndIsIdempotent) {
    TempDir dir;
    auto data = dir.path() / "data";
    ASSERT_TRUE(ensure_layout(data));
    for (auto folder : {"meta", "libraries", "assets/indexes", "assets/objects", "assets/virtual", "assets/log_configs",
                        "versions", "runtimes", "natives", "instances", "cache/content", "diz", "logs"})
        EXPECT_TRUE(fs::is_directory(data / folder)) << folder;
    EXPECT_TRUE(ensure_layout(data));

    std::ofstream(dir.path() / "blocked") << "file";
    auto failed = ensure_layout(dir.path() / "blocked");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().path, dir.path() / "blocked");
}

TEST(AssetObjectPath, NeedsTwoOrMoreHexDigits) {
    EXPECT_EQ(asset_object_path("/d", "ab").value(), fs::path("/d/assets/objects/ab/ab"));
    EXPECT_EQ(asset_object_path("/d", "AB12").value(), fs::path("/d/assets/objects/AB/AB12"));
    for (auto bad : {"a", "", "zz00"}) {
        auto result = asset_object_path("/d", bad);
        ASSERT_FALSE(result) << bad;
        EXPECT_EQ(zr_mc::to_string(result.error()), "invalid data: asset hash `" + std::string(bad) + "`");
    }
}

}  // namespace

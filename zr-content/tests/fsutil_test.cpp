#include "zr_content/fsutil.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "support.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace fsutil = zr_content::fsutil;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

struct Runtime {
    std::shared_ptr<zr_rt::Runtime> runtime = *zr_rt::Runtime::create({});

    template <typename Task>
    auto run(Task task) {
        return zr_rt::block_on(*runtime, std::move(task));
    }
    std::expected<void, zr_content::Error> write(bool durable, fs::path path, std::string_view text) {
        return durable ? run(fsutil::write_atomic_durable(std::move(path), bytes_of(text)))
                       : run(fsutil::write_atomic(std::move(path), bytes_of(text)));
    }
};

std::vector<std::string> temporaries_in(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".tmp") found.push_back(entry.path().filename().string());
    return found;
}

TEST(TempPath, SixteenZeroPaddedHexDigitsFreshForEveryCall) {
    const std::regex shape(R"(current\.json\.[0-9a-f]{16}\.tmp)");
    std::set<std::string> names;
    bool leading_zero = false;
    for (int i = 0; i < 2000; ++i) {
        auto path = fsutil::temp_path("/data/cache/current.json");
        ASSERT_EQ(path.parent_path(), fs::path("/data/cache"));
        auto name = path.filename().string();
        ASSERT_TRUE(std::regex_match(name, shape)) << name;
        leading_zero = leading_zero || name[std::string_view("current.json.").size()] == '0';
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 2000u);
    // One draw in sixteen is below 2^60: its name keeps the padding zero.
    EXPECT_TRUE(leading_zero);
    EXPECT_EQ(fsutil::temp_path("current.json").parent_path(), fs::path());
}

// Both forms over the same cases: missing folders, replacing a file (the new file has the
// default permission bits, not the old file's) and an empty file.
TEST(WriteAtomic, CreatesFoldersReplacesWholeAndTakesDefaultPermissions) {
    Runtime rt;
    zr_testkit::TempDir dir;
    auto old_mask = ::umask(022);
    for (bool durable : {false, true}) {
        SCOPED_TRACE(durable ? "durable" : "fast");
        auto target = dir.path() / (durable ? "d" : "f") / "x" / "y" / "current.json";
        auto written = rt.write(durable, target, "{\"a\":1}");
        ASSERT_TRUE(written) << zr_content::to_string(written.error());
        EXPECT_EQ(zr_testkit::read_file(target), "{\"a\":1}");

        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
        ASSERT_TRUE(rt.write(durable, target, "{\"b\":22}"));
        EXPECT_EQ(zr_testkit::read_file(target), "{\"b\":22}");
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask, fs::perms(0644));

        ASSERT_TRUE(rt.write(durable, target, ""));
        EXPECT_TRUE(fs::is_regular_file(target));
        EXPECT_EQ(fs::file_size(target), 0u);
        EXPECT_TRUE(temporaries_in(target.parent_path()).empty());
    }
    ::umask(old_mask);
}

TEST(WriteAtomic, FailuresNameTheFolderTheTemporaryOrTheTargetAndLeaveNoTemporary) {
    Runtime rt;
    zr_testkit::TempDir dir;
    fs::create_directories(dir.path() / "taken" / "inside");
    zr_testkit::write_file(dir.path() / "plain", "p");
    for (bool durable : {false, true}) {
        SCOPED_TRACE(durable ? "durable" : "fast");
        // A folder in the target's place: the rename fails.
        auto refused = rt.write(durable, dir.path() / "taken", "x");
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, zr_content::ErrorKind::Io);
        EXPECT_EQ(refused.error().path, dir.path() / "taken");
        EXPECT_EQ(zr_content::to_string(refused.error()),
                  "I/O error at " + (dir.path() / "taken").string() + ": " + refused.error().code.message());
        EXPECT_TRUE(temporaries_in(dir.path()).empty());
        EXPECT_TRUE(fs::is_directory(dir.path() / "taken" / "inside"));

        // A file where a folder must be created.
        auto no_folder = rt.write(durable, dir.path() / "plain" / "sub" / "a.json", "x");
        ASSERT_FALSE(no_folder);
        EXPECT_EQ(no_folder.error().path, dir.path() / "plain" / "sub");
        EXPECT_EQ(zr_testkit::read_file(dir.path() / "plain"), "p");
    }
}

TEST(WriteAtomic, ReadOnlyFolderFailsAtTheTemporaryAndKeepsTheTarget) {
    if (::geteuid() == 0)
        return zr_data::testing::rerun_unprivileged("WriteAtomic.ReadOnlyFolderFailsAtTheTemporaryAndKeepsTheTarget");
    Runtime rt;
    zr_testkit::TempDir dir;
    auto folder = dir.path() / "locked";
    fs::create_directories(folder);
    zr_testkit::write_file(folder / "state.json", "old");
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    for (bool durable : {false, true}) {
        SCOPED_TRACE(durable ? "durable" : "fast");
        auto refused = rt.write(durable, folder / "state.json", "new");
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().path.parent_path(), folder);
        EXPECT_TRUE(std::regex_match(refused.error().path.filename().string(), std::regex(R"(state\.json\.[0-9a-f]{16}\.tmp)")));
        EXPECT_EQ(refused.error().code, std::errc::permission_denied);
        EXPECT_EQ(zr_testkit::read_file(folder / "state.json"), "old");
        EXPECT_TRUE(temporaries_in(folder).empty());
    }
    fs::permissions(folder, fs::perms::owner_all);
}

TEST(ReadOptional, MissingGivesNothingOtherFailuresNameThePath) {
    Runtime rt;
    zr_testkit::TempDir dir;
    zr_testkit::write_file(dir.path() / "a.json", "abc");
    fs::create_directories(dir.path() / "folder");

    auto present = rt.run(fsutil::read_optional(dir.path() / "a.json"));
    ASSERT_TRUE(present && *present);
    EXPECT_EQ(**present, bytes_of("abc"));
    for (auto missing : {dir.path() / "none.json", dir.path() / "no" / "such" / "folder.json"}) {
        auto read = rt.run(fsutil::read_optional(missing));
        ASSERT_TRUE(read) << missing;
        EXPECT_FALSE(read->has_value()) << missing;
    }
    for (auto bad : {dir.path() / "folder", dir.path() / "a.json" / "inside"}) {
        auto read = rt.run(fsutil::read_optional(bad));
        ASSERT_FALSE(read) << bad;
        EXPECT_EQ(read.error().path, bad);
    }
}

}  // namespace

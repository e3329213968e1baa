#include "zr_mc/instance/store.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "zr_mc/instance.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/log_capture.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zr_mc::instance;
using namespace zr_mc::instance::store;
using namespace std::chrono_literals;

class InstanceStore : public ::testing::Test {
protected:
    template <class T>
    T run(boost::asio::awaitable<T> task) {
        return rt_.run(std::move(task));
    }

    std::string record_json(std::string_view id, std::string_view name) {
        return R"({"id":")" + std::string(id) + R"(","name":")" + std::string(name) +
               R"(","mcVersion":"1.20.1","createdAt":"2025-03-01T18:04:05Z"})";
    }

    zr_testkit::TestRuntime rt_;
    zr_testkit::TempDir dir_;
    fs::path instances_ = dir_.path() / "instances";
};

TEST_F(InstanceStore, ListsOnlyReadableFoldersSortedByLowerCaseNameThenId) {
    auto log = zr_testkit::LogCapture::install("warn");
    zr_testkit::write_file(instances_ / "x" / "instance.json", record_json("x", "beta"));
    zr_testkit::write_file(instances_ / "y" / "instance.json", record_json("other", "Alpha"));
    zr_testkit::write_file(instances_ / "z" / "instance.json", record_json("z", "alpha"));
    zr_testkit::write_file(instances_ / "i" / "instance.json", record_json("i", "IRMAK"));
    zr_testkit::write_file(instances_ / "plain-file", "{}");
    fs::create_directory(instances_ / "empty");
    zr_testkit::write_file(instances_ / "broken" / "instance.json", "{\"id\":");
    fs::create_directory_symlink(instances_ / "x", instances_ / "link");

    auto listed = run(list_instances(instances_));
    ASSERT_TRUE(listed);
    std::vector<std::string> ids;
    for (const auto& record : *listed) ids.push_back(record.id);
    // The stored "other" id is not trusted; "IRMAK" lower-cases to "irmak", not "ırmak".
    EXPECT_EQ(ids, (std::vector<std::string>{"y", "z", "x", "i"}));
    EXPECT_EQ(log->lines().size(), 2u);
    EXPECT_TRUE(log->contains("skipping unreadable instance"));

    EXPECT_TRUE(run(list_instances(dir_.path() / "missing"))->empty());
}

TEST_F(InstanceStore, LoadErrors) {
    zr_testkit::write_file(instances_ / "bad" / "instance.json", "[]");
    struct Case {
        std::string id, text;
    };
    const Case cases[] = {
        {"gone", "instance gone not found"},
        {"..", "invalid data: unsafe path component `..`"},
        {"bad", "invalid JSON in " + (instances_ / "bad" / "instance.json").string() + ": "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto loaded = run(load_instance(instances_, c.id));
        ASSERT_FALSE(loaded);
        EXPECT_TRUE(to_string(loaded.error()).starts_with(c.text)) << to_string(loaded.error());
    }
}

TEST_F(InstanceStore, CreateMakesFreeFoldersAndSizesMemory) {
    NewInstance request{.name = "  Benim Dünyam ", .mc_version = " 1.21.1 ", .loader = {zr_mc::loaders::LoaderKind::Fabric, "0.16.0"}};
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        auto made = run(create_instance(instances_, request, Machine{16384}));
        ASSERT_TRUE(made) << to_string(made.error());
        ids.push_back(made->id);
        EXPECT_EQ(made->name, "Benim Dünyam");
        EXPECT_EQ(made->mc_version, "1.21.1");
        EXPECT_TRUE(made->memory_auto);
        EXPECT_EQ(made->memory, (MemorySettings{1024, 6144}));
        EXPECT_TRUE(fs::is_directory(instances_ / made->id / "minecraft"));
        EXPECT_EQ(run(load_instance(instances_, made->id)), *made);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"benim-dunyam", "benim-dunyam-2", "benim-dunyam-3"}));

    request.memory = MemorySettings{512, 1024};
    request.group = "   ";
    auto custom = run(create_instance(instances_, request));
    ASSERT_TRUE(custom);
    EXPECT_FALSE(custom->memory_auto);
    EXPECT_FALSE(custom->group);
}

TEST_F(InstanceStore, FailedCreateLeavesNothing) {
    auto count = [&] { return std::distance(fs::directory_iterator(instances_), fs::directory_iterator()); };
    fs::create_directories(instances_);
    for (auto [name, version, text] : {std::tuple{"  ", "1.20", "instance name is empty"}, std::tuple{"A", "\t", "instance version is empty"}}) {
        auto made = run(create_instance(instances_, NewInstance{.name = name, .mc_version = version}));
        ASSERT_FALSE(made);
        EXPECT_EQ(to_string(made.error()), std::string("invalid data: ") + text);
    }
    EXPECT_EQ(count(), 0);

    EXPECT_EQ(count(), 0);
}

TEST_F(InstanceStore, UpdateNeverBringsBackADeletedInstance) {
    auto made = *run(create_instance(instances_, NewInstance{.name = "A", .mc_version = "1.20"}));
    made.notes = "changed";
    ASSERT_TRUE(run(update_instance(instances_, made)));
    EXPECT_EQ(run(load_instance(instances_, made.id))->notes, "changed");
    fs::remove_all(instances_ / made.id);
    auto updated = run(update_instance(instances_, made));
    ASSERT_FALSE(updated);
    EXPECT_EQ(to_string(updated.error()), "instance a not found");
    EXPECT_FALSE(fs::exists(instances_ / made.id));
    EXPECT_FALSE(run(record_played(instances_, made.id, 5s)));
    EXPECT_FALSE(fs::exists(instances_ / made.id));
}

TEST_F(InstanceStore, PlayTimeAddsWholeSecondsAndNeverMovesBack) {
    auto made = *run(create_instance(instances_, NewInstance{.name = "A", .mc_version = "1.20"}));
    Instant later{2'000'000'000, 0};
    ASSERT_TRUE(run(modify_instance(instances_, made.id, 59900ms, later)));
    ASSERT_TRUE(run(modify_instance(instances_, made.id, 1s, Instant{1'000'000'000, 0})));
    auto loaded = *run(load_instance(instances_, made.id));
    EXPECT_EQ(loaded.play_time_secs, 60u);
    EXPECT_EQ(loaded.last_played_at, later);

    loaded.play_time_secs = UINT64_MAX - 1;
    ASSERT_TRUE(run(save_instance(instances_, loaded)));
    ASSERT_TRUE(run(record_played(instances_, made.id, 10s)));
    EXPECT_EQ(run(load_instance(instances_, made.id))->play_time_secs, UINT64_MAX);
}

TEST_F(InstanceStore, ConcurrentSavesLeaveOneWholeRecord) {
    auto made = *run(create_instance(instances_, NewInstance{.name = "A", .mc_version = "1.20"}));
    std::vector<zr_rt::JoinHandle<Result<void>>> saves;
    for (int i = 0; i < 16; ++i) {
        auto record = made;
        record.notes = std::string(static_cast<std::size_t>(1000 * (16 - i)), static_cast<char>('a' + i));
        saves.push_back(zr_rt::spawn(rt_.runtime->executor(), save_instance(instances_, record)));
    }
    for (auto& save : saves) EXPECT_TRUE(run(save.join()));
    auto loaded = run(load_instance(instances_, made.id));
    ASSERT_TRUE(loaded) << to_string(loaded.error());
    EXPECT_EQ(loaded->notes.find_first_not_of(loaded->notes.front()), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(instances_ / made.id), fs::directory_iterator()), 2);
}

TEST(RecommendedMemory, FollowsTheTableAndTheCap) {
    struct Case {
        std::uint64_t mib;
        bool loader;
        std::uint32_t max;
    };
    const Case cases[] = {{16384, true, 6144}, {16384, false, 4096}, {8192, true, 4096}, {8192, false, 3072},
                          {8000, false, 3072}, {2048, true, 1024},   {0, false, 1024},    {12288, false, 4096},
                          {6144, true, 3072},  {6144, false, 2048},  {4096, true, 2048},  {32768, true, 8192}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mib) + (c.loader ? " loader" : " vanilla"));
        EXPECT_EQ(recommended_memory(c.mib, c.loader), std::make_pair(std::uint32_t{1024}, c.max));
    }
    EXPECT_GT(system_memory_mib(), 0u);
}

}  // namespace

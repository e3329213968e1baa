// A new instance's defaults: the clamped fixed memory and the one-time default server.
#include "zr_mc/instance/defaults.hpp"

#include <gtest/gtest.h>

#include "zr_mc/instance/store.hpp"
#include "zr_mc/server/servers_dat.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/log_capture.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zr_mc::instance;
namespace servers_dat = zr_mc::server::servers_dat;
namespace fsops = zr_mc::gamefiles::fsops;

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

TEST(FixedMaxMemory, KeepsOneGibForTheSystemAndNeverGoesBelow1024) {
    struct Case {
        std::uint32_t requested;
        std::uint64_t total;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {16384, 8 * GiB, 7168},
        {4096, 8 * GiB, 4096},
        {6000, 1 * GiB, 1024},
        {512, 64 * GiB, 1024},
        {1025, 64 * GiB, 1025},
        {16384, 8 * GiB + MiB / 2, 7168},  // under one MiB of remainder does not count
        {16384, 8 * GiB + MiB, 8192},      // one whole MiB makes a ninth GiB
        {4000, 0, 1024},
        {0xFFFFFFFFu, std::uint64_t{1} << 62, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.requested) + " of " + std::to_string(c.total));
        EXPECT_EQ(defaults::fixed_max_memory_mb(c.requested, c.total), c.expected);
    }
}

TEST(BoundedMemory, FollowsTheMachine) {
    struct Case {
        std::uint32_t min, max;
        std::uint64_t total;
        std::uint32_t bounded_min, bounded_max;
    };
    const Case cases[] = {
        {512, 20000, 16 * GiB, 1024, 15360},
        {10000, 12000, 16 * GiB, 8192, 12000},
        {2048, 800, 16 * GiB, 2048, 2048},
        {4096, 8192, 2 * GiB, 1024, 1024},
        {4096, 8192, 15 * GiB + MiB, 4096, 8192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        auto bounded = defaults::bounded_memory(c.min, c.max, c.total);
        EXPECT_EQ(bounded.min_mb, c.bounded_min);
        EXPECT_EQ(bounded.max_mb, c.bounded_max);
    }
}

class DefaultServer : public ::testing::Test {
protected:
    Instance make(std::string id) {
        auto made = rt_.run(store::create_instance(instances_, {.name = id, .mc_version = "1.20.1"}));
        EXPECT_TRUE(made.has_value());
        return *made;
    }
    fs::path servers(const Instance& record) { return instances_ / record.id / "minecraft" / "servers.dat"; }
    servers_dat::ServerList read(const Instance& record) {
        auto list = rt_.run(fsops::read_server_list(servers(record)));
        EXPECT_TRUE(list.has_value());
        return list.value_or(servers_dat::ServerList{});
    }
    void write(const Instance& record, std::vector<servers_dat::ServerListEntry> entries) {
        servers_dat::ServerList list;
        for (auto& entry : entries) list.servers.push_back({std::move(entry), {}});
        ASSERT_TRUE(rt_.run(fsops::write_server_list(servers(record), list)).has_value());
    }
    Instance seed(Instance record) { return rt_.run(defaults::seed_default_server(instances_, record, "oyna.example")); }
    bool stored_flag(const Instance& record) {
        return store::load_instance_blocking(instances_, record.id).value().default_server_seeded;
    }

    zr_testkit::TestRuntime rt_;
    zr_testkit::TempDir dir_;
    fs::path instances_ = dir_.path() / "instances";
};

TEST_F(DefaultServer, AddedOnceToAListWithoutVisibleServers) {
    auto log = zr_testkit::LogCapture::install("info");
    auto fresh = make("a");
    auto seeded = seed(fresh);
    EXPECT_TRUE(seeded.default_server_seeded);
    EXPECT_TRUE(stored_flag(fresh));
    auto list = read(fresh);
    ASSERT_EQ(list.servers.size(), 1u);
    EXPECT_EQ(list.servers[0].entry, (servers_dat::ServerListEntry{"Zorvanta", "oyna.example", {}, {}, false}));
    EXPECT_TRUE(log->contains("added the default server"));

    // The player empties the list: the flag keeps the server from coming back.
    write(fresh, {});
    seed(seeded);
    EXPECT_TRUE(read(fresh).servers.empty());

    // Only hidden entries: the default goes in front of them.
    auto hidden = make("b");
    write(hidden, {{"Gizli", "h.example", {}, {}, true}});
    seed(hidden);
    auto with_hidden = read(hidden);
    ASSERT_EQ(with_hidden.servers.size(), 2u);
    EXPECT_EQ(with_hidden.servers[0].entry.name, "Zorvanta");
    EXPECT_EQ(with_hidden.servers[1].entry.name, "Gizli");
}

TEST_F(DefaultServer, AVisibleServerAddsNothingButCountsAsSeeded) {
    auto record = make("a");
    write(record, {{"Mine", "mine.example", {}, {}, false}});
    EXPECT_TRUE(seed(record).default_server_seeded);
    EXPECT_TRUE(stored_flag(record));
    auto list = read(record);
    ASSERT_EQ(list.servers.size(), 1u);
    EXPECT_EQ(list.servers[0].entry.name, "Mine");
}

TEST_F(DefaultServer, ADamagedListIsLeftAsItWasAndTriedAgainLater) {
    auto log = zr_testkit::LogCapture::install("warn");
    auto record = make("a");
    const std::string damaged("\x0a\x00\x00\x09", 4);
    zr_testkit::write_file(servers(record), damaged);
    auto after = seed(record);
    EXPECT_FALSE(after.default_server_seeded);
    EXPECT_FALSE(stored_flag(record));
    EXPECT_EQ(zr_testkit::read_file(servers(record)), damaged);
    EXPECT_TRUE(log->contains("server list unreadable; default server not added"));
}

}  // namespace

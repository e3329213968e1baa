#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <limits>

#include "support.hpp"
#include "zr_data/housekeeping/cleanup_state.hpp"
#include "zr_data/housekeeping/unused_game_files.hpp"

namespace {

namespace fs = std::filesystem;
namespace hk = zr_data::housekeeping;
using zr_data::testing::LogCapture;
using zr_data::testing::read_file;
using zr_data::testing::TempDir;
using zr_data::testing::write_file;

constexpr std::int64_t day_ms = 86'400'000;

TEST(CleanupRecord, ReadsEveryFormAsItsPartSays) {
    struct Case {
        const char* name;
        std::optional<std::string> text;  // none: no file
        bool on;
        std::int64_t last_round;
        std::size_t used;
        bool warned;
    };
    const Case cases[] = {
        {"no file", std::nullopt, true, 0, 0, false},
        {"empty object", "{}", true, 0, 0, false},
        {"only auto false", R"({"auto": false})", false, 0, 0, false},
        {"whole record with an unknown key",
         R"({"auto": true, "lastRoundMs": 1700000000000, "used": {"version:1.20.1": 5, "runtime:gamma": 6},
            "unused": {"assets": 7}, "later": [1]})",
         true, 1700000000000, 2, false},
        {"round stamp as text", R"({"auto": true, "lastRoundMs": "5"})", false, 0, 0, true},
        {"a key twice", R"({"auto": true, "auto": true})", false, 0, 0, true},
        {"text after the object", R"({"auto": true} x)", false, 0, 0, true},
        {"only an opening brace", "{", false, 0, 0, true},
        {"a time that is not a whole number", R"({"used": {"version:a": 1.5}})", false, 0, 0, true},
        {"an array", "[true]", false, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.text) write_file(dir.path() / "cleanup-state.json", *c.text);
        auto logs = LogCapture::install();
        auto record = hk::load_cleanup_state(dir.path());
        ASSERT_TRUE(record);
        EXPECT_EQ(record->auto_cleanup, c.on);
        EXPECT_EQ(record->last_round_ms, c.last_round);
        EXPECT_EQ(record->used.size(), c.used);
        EXPECT_EQ(logs->contains("the cleanup record is broken; automatic cleanup is off"), c.warned);
    }
}

TEST(CleanupRecord, AFileThatCannotBeReadIsAnError) {
    TempDir dir;
    fs::create_directory(dir.path() / "cleanup-state.json");
    EXPECT_FALSE(hk::load_cleanup_state(dir.path()));
}

TEST(CleanupRecord, WrittenFormAndItsRoundTrip) {
    hk::CleanupState record;
    EXPECT_EQ(record.serialize(), "{\n  \"auto\": true,\n  \"lastRoundMs\": 0,\n  \"used\": {},\n  \"unused\": {}\n}");
    record.auto_cleanup = false;
    record.last_round_ms = -3;
    record.used = {{"version:b", 2}, {"runtime:a", std::numeric_limits<std::int64_t>::min()}};
    record.unused = {{"libraries", std::numeric_limits<std::int64_t>::max()}};
    auto text = record.serialize();
    EXPECT_LT(text.find("runtime:a"), text.find("version:b"));  // sorted by key
    auto back = hk::parse_cleanup_state(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, record);
}

TEST(CleanupRecord, MarkingUse) {
    const std::int64_t now = 400 * day_ms;
    struct Case {
        const char* name;
        std::string version;
        std::optional<std::string> runtime;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"version only", "1.20.1", std::nullopt, {"version:1.20.1"}},
        {"blank version, runtime", "  ", std::string("java-runtime-gamma"), {"runtime:java-runtime-gamma"}},
        {"blank runtime", "1.8.9", std::string(" "), {"version:1.8.9"}},
        {"version kept as passed", " 1.8.9", std::nullopt, {"version: 1.8.9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hk::CleanupState record;
        hk::mark_used(record, c.version, c.runtime, now);
        std::vector<std::string> keys;
        for (const auto& [key, time] : record.used) {
            keys.push_back(key);
            EXPECT_EQ(time, now);
        }
        EXPECT_EQ(keys, c.keys);
    }

    hk::CleanupState record;
    record.used = {{"version:old", now - hk::used_memory_ms},
                   {"version:young", now - hk::used_memory_ms + 1},
                   {"version:future", now + day_ms},
                   {"version:ancient", std::numeric_limits<std::int64_t>::min()}};
    hk::mark_used(record, "", std::nullopt, now);
    EXPECT_FALSE(record.used.contains("version:old"));
    EXPECT_FALSE(record.used.contains("version:ancient"));
    EXPECT_TRUE(record.used.contains("version:young"));
    EXPECT_TRUE(record.used.contains("version:future"));
}

TEST(CleanupRecord, TakingTheRoundsUnusedKeepsTheRest) {
    hk::CleanupState fresh;
    fresh.auto_cleanup = false;
    fresh.last_round_ms = 9;
    fresh.used = {{"version:a", 1}};
    fresh.unused = {{"assets", 1}};
    hk::CleanupState round;
    round.unused = {{"libraries", 2}};
    hk::take_unused(fresh, round);
    EXPECT_FALSE(fresh.auto_cleanup);
    EXPECT_EQ(fresh.last_round_ms, 9);
    EXPECT_EQ(fresh.used.size(), 1u);
    EXPECT_EQ(fresh.unused, round.unused);
}

TEST(KeptSets, BrokenFilesReadAsEmptyAndWritesRoundTrip) {
    TempDir dir;
    EXPECT_TRUE(hk::load_kept_sets(dir.path()).sets.empty());
    for (const char* text : {"not json", "[]", R"({"sets": {"a/1": "x"}})", R"({"sets": 1})"}) {
        SCOPED_TRACE(text);
        write_file(dir.path() / "cleanup-kept.json", text);
        EXPECT_TRUE(hk::load_kept_sets(dir.path()).sets.empty());
    }
    hk::KeptSets kept{{{"inst/1.20.1", 5}, {"other/1.8.9", 6}}};
    ASSERT_TRUE(hk::save_kept_sets(kept, dir.path()));
    EXPECT_EQ(read_file(dir.path() / "cleanup-kept.json"), "{\n  \"sets\": {\n    \"inst/1.20.1\": 5,\n    \"other/1.8.9\": 6\n  }\n}");
    EXPECT_EQ(hk::load_kept_sets(dir.path()), kept);
}

TEST(UnusedGameFiles, RipenessAndUseHistory) {
    hk::CleanupState record;
    record.used = {{"version:a", 10}, {"version:b", 20}, {"runtime:a", 30}, {"versionx", 99}};
    EXPECT_EQ(hk::used_since(record, "version:", 15), (std::vector<std::string>{"b"}));
    EXPECT_EQ(hk::used_since(record, "version:", 10), (std::vector<std::string>{"a", "b"}));

    const std::int64_t now = 100 * day_ms, cutoff = now - 14 * day_ms;
    hk::CleanupState history;
    history.used = {{"version:launched-long-ago", now - 20 * day_ms},
                    {"version:launched-lately", now - 3 * day_ms},
                    {"version:future-launch", now + day_ms}};
    history.unused = {{"version:seen-long-ago", now - 15 * day_ms}, {"version:launched-lately", now - 30 * day_ms}};
    auto [ripe, waiting] = hk::split_ripe(history,
                                          {"version:new", "version:launched-long-ago", "version:launched-lately",
                                           "version:seen-long-ago", "version:future-launch"},
                                          now, cutoff);
    EXPECT_EQ(ripe, (std::vector<std::string>{"version:launched-long-ago", "version:seen-long-ago"}));
    EXPECT_EQ(waiting, (std::vector<std::string>{"version:new", "version:launched-lately", "version:future-launch"}));
    EXPECT_EQ(history.unused["version:new"], now);
    EXPECT_EQ(history.unused["version:launched-long-ago"], now - 20 * day_ms);
    EXPECT_EQ(history.unused["version:future-launch"], now);  // a launch in the future counts from now
    EXPECT_EQ(history.unused["version:launched-lately"], now - 30 * day_ms);
}

// A data folder with game files that look two days old at the round's `now`.
struct GameFiles {
    TempDir dir;
    fs::path root = dir.path();
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now() + std::chrono::hours(48);
    std::int64_t now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();

    void version(const std::string& id, const std::string& extra = "") {
        write_file(root / "versions" / id / (id + ".json"), R"({"id":")" + id + "\"" + extra + "}");
        write_file(root / "versions" / id / (id + ".jar"), "jar");
    }
    void runtime(const std::string& component) { write_file(root / "runtimes" / component / "linux/bin/java", "j"); }
    hk::UnusedGameFilesInput input(std::vector<zr_mc::shared_files::InstanceUse> instances = {}) const {
        hk::UnusedGameFilesInput in;
        in.data_dir = root;
        in.instances = std::move(instances);
        in.now = now;
        return in;
    }
    bool has_version(const std::string& id) const { return fs::exists(root / "versions" / id); }
};

TEST(UnusedGameFiles, AVersionWaitsItsGracePeriodFromTheFirstRoundThatSawIt) {
    GameFiles files;
    files.version("1.19.4");
    hk::CleanupState record;
    auto first = hk::remove_unused_game_files(files.input(), record);
    ASSERT_TRUE(first) << zr_mc::to_string(first.error());
    EXPECT_TRUE(first->items.empty());
    EXPECT_EQ(first->report.removed, 0u);
    EXPECT_TRUE(files.has_version("1.19.4"));
    EXPECT_EQ(record.unused["version:1.19.4"], files.now_ms);

    auto input = files.input();
    input.now = files.now + std::chrono::days(13);
    ASSERT_TRUE(hk::remove_unused_game_files(input, record));
    EXPECT_TRUE(files.has_version("1.19.4"));

    input.now = files.now + std::chrono::days(14);
    auto ripe = hk::remove_unused_game_files(input, record);
    ASSERT_TRUE(ripe);
    EXPECT_EQ(ripe->items, (std::vector<std::string>{"version:1.19.4"}));
    EXPECT_EQ(ripe->report.removed, 2u);  // its document and its jar
    EXPECT_FALSE(files.has_version("1.19.4"));
    // The history forgets it at the next round, when the scan no longer finds it.
    EXPECT_TRUE(record.unused.contains("version:1.19.4"));
    ASSERT_TRUE(hk::remove_unused_game_files(input, record));
    EXPECT_TRUE(record.unused.empty());
}

TEST(UnusedGameFiles, LaunchHistoryDecidesWhatGoesNowAndWhatStays) {
    GameFiles files;
    files.version("launched-20-days-ago");
    files.version("launched-13-days-ago", R"(,"javaVersion":{"component":"java-runtime-gamma"})");
    files.runtime("java-runtime-gamma");
    files.runtime("java-runtime-delta");
    hk::CleanupState record;
    record.used = {{"version:launched-20-days-ago", files.now_ms - 20 * day_ms},
                   {"version:launched-13-days-ago", files.now_ms - 13 * day_ms},
                   {"runtime:java-runtime-delta", files.now_ms - 13 * day_ms}};
    auto removed = hk::remove_unused_game_files(files.input(), record);
    ASSERT_TRUE(removed) << zr_mc::to_string(removed.error());
    EXPECT_EQ(removed->items, (std::vector<std::string>{"version:launched-20-days-ago"}));
    EXPECT_FALSE(files.has_version("launched-20-days-ago"));
    EXPECT_TRUE(files.has_version("launched-13-days-ago"));
    EXPECT_TRUE(fs::exists(files.root / "runtimes/java-runtime-gamma"));  // what the kept version needs
    EXPECT_TRUE(fs::exists(files.root / "runtimes/java-runtime-delta"));  // used by a launch 13 days ago
    EXPECT_FALSE(record.unused.contains("version:launched-13-days-ago"));
    EXPECT_FALSE(record.unused.contains("runtime:java-runtime-delta"));
}

TEST(UnusedGameFiles, ARipeVersionTakesWhatOnlyItNeededAlong) {
    for (bool version_ripe : {true, false}) {
        SCOPED_TRACE(version_ripe ? "a version is ripe" : "nothing is ripe");
        GameFiles files;
        files.version("old");
        files.runtime("java-runtime-alpha");
        hk::CleanupState record;
        if (version_ripe) record.unused["version:old"] = files.now_ms - 15 * day_ms;
        auto removed = hk::remove_unused_game_files(files.input(), record);
        ASSERT_TRUE(removed) << zr_mc::to_string(removed.error());
        EXPECT_EQ(files.has_version("old"), !version_ripe);
        EXPECT_EQ(fs::exists(files.root / "runtimes/java-runtime-alpha"), !version_ripe);
        if (!version_ripe) {
            EXPECT_EQ(record.unused["runtime:java-runtime-alpha"], files.now_ms);
        }
    }
}

TEST(UnusedGameFiles, AWaitingVersionKeepsItsLibrariesAndAnItemUsedAgainLosesItsHistory) {
    GameFiles files;
    files.version("waiting", R"(,"libraries":[{"name":"org.example:kept:1"}])");
    write_file(files.root / "libraries/org/example/kept/1/kept-1.jar", "lib");
    files.version("in-use");
    hk::CleanupState record;
    record.unused = {{"version:in-use", files.now_ms - 40 * day_ms}, {"libraries", files.now_ms - 40 * day_ms}};
    auto removed = hk::remove_unused_game_files(files.input({{"in-use", std::nullopt, std::nullopt}}), record);
    ASSERT_TRUE(removed) << zr_mc::to_string(removed.error());
    EXPECT_TRUE(removed->items.empty());
    EXPECT_TRUE(fs::exists(files.root / "libraries/org/example/kept/1/kept-1.jar"));
    EXPECT_TRUE(files.has_version("in-use"));
    EXPECT_EQ(record.unused, (std::map<std::string, std::int64_t>{{"version:waiting", files.now_ms}}));
}

TEST(UnusedGameFiles, AStoppedRoundDeletesNothingAndSaysSo) {
    GameFiles files;
    files.version("old");
    hk::CleanupState record;
    record.unused["version:old"] = files.now_ms - 15 * day_ms;
    auto input = files.input();
    input.stopped = [] { return true; };
    auto removed = hk::remove_unused_game_files(input, record);
    ASSERT_FALSE(removed);
    EXPECT_EQ(zr_mc::to_string(removed.error()), "operation cancelled");
    EXPECT_TRUE(files.has_version("old"));
    EXPECT_TRUE(record.unused.contains("version:old"));
}

}  // namespace

#include "zr_data/housekeeping.hpp"

#include "support.hpp"

#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

namespace hk = zr_data::housekeeping;
namespace fs = std::filesystem;
using hk::LeftoverKind;
using hk::ScanScope;
using zr_data::testing::TempDir;
using zr_data::testing::write_file;
using namespace std::chrono_literals;

class Leftovers : public ::testing::Test {
protected:
    TempDir temp;
    fs::path data = temp.path() / "data";
    hk::ScanContext context{data, {}, "Zorvanta Launcher", "1.4.2", temp.path() / "tmp", {}};
    hk::Policy policy;
    hk::InUse in_use;
    hk::TimePoint now = std::chrono::system_clock::now();

    void aged(const fs::path& path, std::chrono::seconds age, std::string_view text = "x") {
        write_file(path, text);
        fs::last_write_time(path, fs::file_time_type::clock::now() - age);
    }
    std::vector<std::string> scan(ScanScope scope) {
        std::vector<std::string> out;
        for (const auto& leftover : hk::scan_leftovers(context, policy, in_use, now, scope))
            out.push_back(fs::relative(leftover.path, temp.path()).string());
        return out;
    }
    fs::path instance(const std::string& id) {
        auto game = data / "instances" / id / "minecraft";
        fs::create_directories(game);
        context.game_dirs.push_back(game);
        return game;
    }
};

using Names = std::vector<std::string>;

TEST_F(Leftovers, FreshFilesAreNeverListed) {
    instance("a");
    aged(data / "cache" / "thumbs" / "a" / "1.png", 60s);
    aged(data / "cache" / "aot" / "a.jsa", 60s);
    aged(data / "versions" / "1.21" / "1.21.jar.part", 60s);
    aged(data / "logs" / "game-a-20250101-000000.log", 60s);
    for (auto scope : {ScanScope::Light, ScanScope::Full, ScanScope::Manual}) EXPECT_EQ(scan(scope), Names{});
    // Thumbnails of a deleted instance go whatever their age.
    aged(data / "cache" / "thumbs" / "gone" / "1.png", 1s);
    EXPECT_EQ(scan(ScanScope::Light), Names{"data/cache/thumbs/gone"});
}

TEST_F(Leftovers, UnfinishedDownloadsByAgeAndCase) {
    aged(data / "versions" / "1.21" / "1.21.jar.part", 48h);
    aged(data / "versions" / "1.20" / "1.20.jar.part", 20h);
    aged(data / "libraries" / "a" / "b" / "c" / "x.JAR.PART", 48h);
    aged(data / "logs" / "launch-abc.args", 48h);
    aged(data / "logs" / "Game-a-20250101-000000.log", 60 * 24h);
    auto found = hk::scan_leftovers(context, policy, in_use, now, ScanScope::Light);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].path, data / "logs" / "launch-abc.args");  // straight away; held-back downloads after
    EXPECT_EQ(found[1].path, data / "versions" / "1.21" / "1.21.jar.part");
    EXPECT_EQ(found[1].prune_base, data / "versions");
    EXPECT_EQ(found[1].kind, LeftoverKind::Downloads);
    EXPECT_EQ(found[2].prune_base, data / "libraries");

    // Cleaning removes emptied folders up to the first level below the base.
    auto removed = hk::clean_leftovers(context, policy, in_use, now, {LeftoverKind::Downloads});
    EXPECT_EQ(removed, (hk::Removed{3, 3}));
    EXPECT_TRUE(fs::exists(data / "libraries" / "a"));
    EXPECT_FALSE(fs::exists(data / "libraries" / "a" / "b"));
    EXPECT_TRUE(fs::exists(data / "versions" / "1.21"));
    EXPECT_TRUE(fs::exists(data / "versions" / "1.20" / "1.20.jar.part"));
}

TEST_F(Leftovers, GameLogsByCountKeyAgeAndCap) {
    for (int i = 0; i < 6; ++i)
        aged(data / "logs" / ("game-a-20250101-00000" + std::to_string(i) + ".log"), std::chrono::hours(24 * (15 + i)),
             std::string(1 << 20, 'x'));
    EXPECT_EQ(scan(ScanScope::Light), Names{});
    EXPECT_EQ(scan(ScanScope::Full), Names{"data/logs/game-a-20250101-000005.log"});
    EXPECT_EQ(scan(ScanScope::Manual), Names{"data/logs/game-a-20250101-000005.log"});
    // The same logs with six different keys (one per day) stay.
    fs::remove_all(data / "logs");
    for (int i = 0; i < 6; ++i)
        aged(data / "logs" / ("game-a-2025010" + std::to_string(i) + "-000000.log"), std::chrono::hours(24 * (15 + i)));
    for (auto scope : {ScanScope::Light, ScanScope::Full, ScanScope::Manual}) EXPECT_EQ(scan(scope), Names{});
    // Beyond the size cap every scope lists the older ones, but never the newest five or a busy one.
    policy.game_logs_cap_bytes = 3;
    for (int i = 0; i < 8; ++i) aged(data / "logs" / ("game-c-" + std::to_string(i) + ".log"), std::chrono::hours(1 + i), "xx");
    in_use.busy_files = {data / "logs" / "game-c-6.log"};
    const auto light = scan(ScanScope::Light);
    EXPECT_EQ(std::count(light.begin(), light.end(), "data/logs/game-c-5.log"), 1);
    EXPECT_EQ(std::count(light.begin(), light.end(), "data/logs/game-c-6.log"), 0);
    EXPECT_EQ(std::count(light.begin(), light.end(), "data/logs/game-c-0.log"), 0);
}

TEST_F(Leftovers, CrashReportsAndJavaCrashLogs) {
    auto game = instance("a");
    for (int i = 0; i < 7; ++i) aged(game / "crash-reports" / ("crash-" + std::to_string(i) + ".txt"), std::chrono::hours(24 * 40 + i));
    for (int i = 0; i < 3; ++i) aged(game / ("hs_err_pid" + std::to_string(i) + ".log"), std::chrono::hours(48 + i));
    aged(game / "logs" / "2025-01-01-1.log.GZ", 31 * 24h);
    const Names expected = {"data/instances/a/minecraft/logs/2025-01-01-1.log.GZ",
                            "data/instances/a/minecraft/crash-reports/crash-5.txt",
                            "data/instances/a/minecraft/crash-reports/crash-6.txt",
                            "data/instances/a/minecraft/hs_err_pid1.log", "data/instances/a/minecraft/hs_err_pid2.log"};
    EXPECT_EQ(scan(ScanScope::Full), expected);
    EXPECT_EQ(scan(ScanScope::Light), Names{});
    in_use.busy_game_dirs = {game};
    EXPECT_EQ(scan(ScanScope::Manual), Names{});
    // A game folder that is a link contributes nothing either.
    in_use.busy_game_dirs.clear();
    const auto linked = data / "instances" / "b" / "minecraft";
    fs::create_directories(linked.parent_path());
    fs::create_directory_symlink(game, linked);
    context.game_dirs = {linked};
    EXPECT_EQ(scan(ScanScope::Manual), Names{});
}

TEST_F(Leftovers, StartCaches) {
    instance("live");
    instance("busy");
    aged(data / "cache" / "aot" / "gone.jsa", 1h);
    aged(data / "cache" / "aot" / "live.tries", 40 * 24h);
    aged(data / "cache" / "aot" / "live.jsa", 40 * 24h);
    aged(data / "cache" / "aot" / "busy.jsa", 40 * 24h);
    in_use.busy_game_dirs = {data / "instances" / "busy" / "minecraft"};
    EXPECT_EQ(scan(ScanScope::Light), Names{"data/cache/aot/gone.jsa"});
    auto full = scan(ScanScope::Full);
    std::sort(full.begin(), full.end());
    EXPECT_EQ(full, (Names{"data/cache/aot/gone.jsa", "data/cache/aot/live.jsa"}));
    EXPECT_EQ(scan(ScanScope::Manual).size(), 4u);
    // A recent play keeps an old cache in the full scan; -1 means unknown.
    context.last_played_ms["live"] = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    full = scan(ScanScope::Full);
    EXPECT_EQ(full, Names{"data/cache/aot/gone.jsa"});
    context.last_played_ms["live"] = -1;
    EXPECT_EQ(scan(ScanScope::Full).size(), 2u);
}

TEST_F(Leftovers, ImageCachesByScope) {
    policy.icon_cache_cap_bytes = 10;
    const auto icons = data / "cache" / "modrinth" / "icons";
    aged(icons / "new.png", 1h, "123456");
    aged(icons / "mid.png", 2h, "123456");
    aged(icons / "old.png", 3h, "12");
    EXPECT_EQ(scan(ScanScope::Full), Names{"data/cache/modrinth/icons/mid.png"});
    EXPECT_EQ(scan(ScanScope::Manual).size(), 3u);
    EXPECT_EQ(scan(ScanScope::Light), Names{});
}

TEST_F(Leftovers, UpdaterFoldersAndVersions) {
    auto updater = [&](const std::string& name, std::vector<std::pair<std::string, std::chrono::seconds>> files) {
        const auto folder = temp.path() / "tmp" / name;
        fs::create_directories(folder);
        for (auto& [file, age] : files) aged(folder / file, age);
        fs::last_write_time(folder, fs::file_time_type::clock::now() - 20min);
    };
    updater("Zorvanta Launcher-1.4.2-updater-ab12", {{"setup.exe", 20min}});
    updater("Zorvanta Launcher-beta-updater-ab12", {{"setup.exe", 48h}});
    updater("Zorvanta Launcher-1.4.1-updater-cd34", {{"setup.exe", 20min}, {"notes.txt", 20min}});
    updater("Zorvanta Launcher-1.4.0-updater-ef56", {});
    EXPECT_EQ(scan(ScanScope::Light), Names{"tmp/Zorvanta Launcher-1.4.2-updater-ab12"});
    context.app_version = "1.3.0";
    EXPECT_EQ(scan(ScanScope::Light), Names{});

    EXPECT_EQ(hk::parse_version("1.4.2-beta+7"), (std::vector<std::uint64_t>{1, 4, 2}));
    EXPECT_EQ(hk::parse_version(" 2 "), (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(hk::parse_version("1..2"), std::nullopt);
    EXPECT_EQ(hk::parse_version("beta"), std::nullopt);
    EXPECT_EQ(hk::parse_version("99999999999999999999"), std::nullopt);
    EXPECT_LT(*hk::parse_version("1.4"), *hk::parse_version("1.4.0"));
}

TEST_F(Leftovers, MeasureAndCleanCountWhatWent) {
    aged(data / "cache" / "aot" / "gone.jsa", 1h, "abc");
    for (int i = 0; i < 6; ++i) aged(data / "logs" / ("game-a-1-" + std::to_string(i) + ".log"), std::chrono::hours(24 * (15 + i)), "12345");
    EXPECT_EQ(hk::measure_leftovers(context, policy, in_use, now),
              (std::vector<hk::KindTotal>{{3, 1, LeftoverKind::StartCache}, {5, 1, LeftoverKind::Logs}}));

    auto log = zr_data::testing::LogCapture::install();
    EXPECT_EQ(hk::clean_leftovers(context, policy, in_use, now, {}), (hk::Removed{0, 0}));
    EXPECT_TRUE(log->contains("cleaned leftovers"));
    EXPECT_TRUE(log->contains("[]"));

    // A file that cannot be removed counts nothing and is logged once.
    // (A superuser removes it anyway.)
    const bool superuser = ::geteuid() == 0;
    ::chmod((data / "logs").c_str(), 0555);
    EXPECT_EQ(hk::clean_leftovers(context, policy, in_use, now, {LeftoverKind::Logs, LeftoverKind::StartCache}),
              (superuser ? hk::Removed{8, 2} : hk::Removed{3, 1}));
    ::chmod((data / "logs").c_str(), 0755);
    EXPECT_EQ(log->contains("kept a file in use"), !superuser);
    EXPECT_TRUE(log->contains("[Logs, StartCache]"));
}

TEST_F(Leftovers, RemoveTreeNeverFollowsLinks) {
    const auto outside = temp.path() / "outside";
    write_file(outside / "keep.txt", "keep");
    const auto tree = data / "cache" / "loader-install" / "forge";
    write_file(tree / "a" / "one.bin", "1234");
    write_file(tree / "two.bin", "56");
    fs::create_directory_symlink(outside, tree / "a" / "link");
    EXPECT_EQ(hk::remove_tree(tree), (hk::Removed{6, 2}));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));

    // A root replaced by a link: only the link goes.
    const auto swapped = data / "swapped";
    fs::create_directories(data);
    fs::create_directory_symlink(outside, swapped);
    EXPECT_EQ(hk::remove_tree(swapped), (hk::Removed{0, 0}));
    EXPECT_FALSE(fs::exists(fs::symlink_status(swapped)));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_EQ(hk::measure_tree(data / "nowhere", LeftoverKind::Cache).files, 0u);
}

TEST_F(Leftovers, TheTidyPurgesTheTrashThenRemovesLeftoversEvenWhenThePurgeFails) {
    aged(data / "versions" / "1.21" / "1.21.jar.part", 48h, "12");
    // A trash slot without its entry file, untouched for two days.
    aged(data / "trash" / "broken" / "item" / "x", 48h, "123");
    fs::last_write_time(data / "trash" / "broken", fs::file_time_type::clock::now() - 48h);
    auto log = zr_data::testing::LogCapture::install();
    EXPECT_EQ(hk::tidy_trash(context, policy, in_use, now, 1ull << 31, ScanScope::Full), (hk::TidyReport{1, 3, 2, 1}));
    EXPECT_FALSE(fs::exists(data / "trash" / "broken"));
    EXPECT_TRUE(log->contains("removed leftovers"));

    // Nothing left: no line; a trash that cannot be listed is a warning and the leftovers still go.
    log->clear();
    EXPECT_EQ(hk::tidy_trash(context, policy, in_use, now, 1ull << 31, ScanScope::Light), hk::TidyReport{});
    EXPECT_FALSE(log->contains("removed leftovers"));
    fs::remove_all(data / "trash");
    write_file(data / "trash", "a file");
    aged(data / "versions" / "1.20" / "1.20.jar.part", 48h, "1234");
    EXPECT_EQ(hk::tidy_trash(context, policy, in_use, now, 1ull << 31, ScanScope::Light), (hk::TidyReport{0, 0, 4, 1}));
    EXPECT_TRUE(log->contains("could not tidy the launcher trash"));
}

}  // namespace

// The files behind the library's instance screens: listing an instance's logs, measuring its
// folder, its library group, and purging the launcher trash.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>

#include "zr_mc/gamefiles/logs.hpp"
#include "zr_mc/gamefiles/trash.hpp"
#include "zr_mc/instance/record.hpp"
#include "zr_mc/instance/usage.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace logs = zr_mc::gamefiles::logs;

void set_mtime(const fs::path& path, std::int64_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::int64_t local_ms(int year, int month, int day, int hour, int minute, int second) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&parts)) * 1000;
}

TEST(InstanceLogs, CapturedNamesBelongByTheInstancesStem) {
    struct Case {
        std::string_view name, stem;
        bool belongs;
        bool timed;
    };
    const Case cases[] = {
        {"game-main-20240501-123000.log", "main", true, true},
        {"game-main-20240501-123000-2.log", "main", true, true},   // two starts in one second
        {"game-main-20240501-123000-20.log", "main", true, true},
        {"game-main-20240501-123000-200.log", "main", false, false},
        {"game-main-20240501-123000.log.gz", "main", false, false},
        {"game-main-2-20240501-123000.log", "main", false, false},  // another instance, "main-2"
        {"game-main-20240501-12300.log", "main", false, false},
        {"game-main-2024050a-123000.log", "main", false, false},
        {"game-main-20240231-123000.log", "main", true, false},  // no 31 February: listed, no start
        {"game-main-20241301-123000.log", "main", true, false},
        {"game-main-20240501-246000.log", "main", true, false},
        {"game-a_b-20240501-123000.log", "a_b", true, true},
        {"game--20240501-123000.log", "", false, false},
    };
    for (const auto& c : cases) {
        auto read = logs::read_captured_name(c.name, c.stem);
        EXPECT_EQ(read.belongs, c.belongs) << c.name;
        EXPECT_EQ(read.started_ms.has_value(), c.timed) << c.name;
    }
    EXPECT_EQ(logs::read_captured_name("game-main-20240501-123000.log", "main").started_ms, local_ms(2024, 5, 1, 12, 30, 0));
    EXPECT_EQ(logs::instance_log_stem("Yeni Dünya.1"), "Yeni_D_nya_1");
}

TEST(InstanceLogs, CapturedSessionsComeNewestFirstAndLinksAreLeftOut) {
    zr_testkit::TempDir dir;
    const auto folder = dir.path() / "logs";
    zr_testkit::write_file(folder / "game-main-20240501-120000.log", "a");
    zr_testkit::write_file(folder / "game-main-20240601-080000.log", "bb");
    zr_testkit::write_file(folder / "game-main-20240601-080000-2.log", "ccc");
    zr_testkit::write_file(folder / "game-other-20250101-000000.log", "x");
    zr_testkit::write_file(dir.path() / "secret.txt", "outside");
    fs::create_symlink(dir.path() / "secret.txt", folder / "game-main-20990101-000000.log");
    fs::create_directory(folder / "game-main-20980101-000000.log");
    set_mtime(folder / "game-main-20240601-080000.log", 1'000);
    set_mtime(folder / "game-main-20240601-080000-2.log", 2'000);

    auto listed = zr_mc::gamefiles::fsops::list_game_logs(folder, "main");
    ASSERT_TRUE(listed) << zr_mc::to_string(listed.error());
    ASSERT_EQ(listed->size(), 3u);
    EXPECT_EQ((*listed)[0].file_name, "game-main-20240601-080000-2.log");  // same start, later write
    EXPECT_EQ((*listed)[0].size, 3u);
    EXPECT_EQ((*listed)[0].modified_ms, 2'000'000);
    EXPECT_EQ((*listed)[1].file_name, "game-main-20240601-080000.log");
    EXPECT_EQ((*listed)[2].file_name, "game-main-20240501-120000.log");
    EXPECT_EQ((*listed)[2].started_ms, local_ms(2024, 5, 1, 12, 0, 0));

    auto missing = zr_mc::gamefiles::fsops::list_game_logs(dir.path() / "none", "main");
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->empty());
    zr_testkit::write_file(dir.path() / "plain", "");
    EXPECT_FALSE(zr_mc::gamefiles::fsops::list_game_logs(dir.path() / "plain", "main"));
}

TEST(InstanceLogs, TheGamesOwnLogsAreNonEmptyLogFilesLatestFirst) {
    zr_testkit::TempDir dir;
    const auto folder = dir.path() / "logs";
    zr_testkit::write_file(folder / "latest.log", "now");
    zr_testkit::write_file(folder / "debug.LOG", "dbg");
    zr_testkit::write_file(folder / "2024-05-01-1.log.gz", "gz");
    zr_testkit::write_file(folder / "2024-05-01-2.log.gz", "gz");
    zr_testkit::write_file(folder / "2024-13-01-1.log.gz", "gz");
    zr_testkit::write_file(folder / "empty.log", "");
    zr_testkit::write_file(folder / ".hidden.log", "h");
    zr_testkit::write_file(folder / "notes.txt", "t");
    set_mtime(folder / "latest.log", 9'000);
    set_mtime(folder / "debug.LOG", 8'000);
    for (auto name : {"2024-05-01-1.log.gz", "2024-05-01-2.log.gz", "2024-13-01-1.log.gz"}) set_mtime(folder / name, 1'000);

    auto listed = zr_mc::gamefiles::fsops::list_own_logs(folder);
    ASSERT_TRUE(listed);
    std::vector<std::string> names;
    for (const auto& file : *listed) names.push_back(file.file_name);
    EXPECT_EQ(names, (std::vector<std::string>{"latest.log", "debug.LOG", "2024-13-01-1.log.gz", "2024-05-01-2.log.gz",
                                               "2024-05-01-1.log.gz"}));
    EXPECT_FALSE((*listed)[0].started_ms);
    EXPECT_FALSE((*listed)[2].started_ms);  // month 13: no day
    EXPECT_EQ((*listed)[3].started_ms, local_ms(2024, 5, 1, 0, 0, 0));
}

TEST(InstanceUsage, CountsRegularFilesOnceAndFollowsNoLinks) {
    zr_testkit::TempDir dir;
    const auto folder = dir.path() / "inst";
    zr_testkit::write_file(folder / "instance.json", "12345");
    zr_testkit::write_file(folder / "minecraft" / "saves" / "w" / "region" / "r.0.0.mca", "1234567890");
    fs::create_hard_link(folder / "instance.json", folder / "minecraft" / "same.json");
    zr_testkit::write_file(dir.path() / "big", std::string(4096, 'x'));
    fs::create_symlink(dir.path() / "big", folder / "minecraft" / "big-link");
    fs::create_directory_symlink(dir.path(), folder / "minecraft" / "loop");

    std::atomic<bool> stop{false};
    auto measured = zr_mc::instance::usage::measure(folder, stop);
    ASSERT_TRUE(measured);
    EXPECT_EQ(*measured, (zr_mc::instance::usage::Usage{15, 2}));

    auto missing = zr_mc::instance::usage::measure(dir.path() / "none", stop);
    ASSERT_TRUE(missing);
    EXPECT_EQ(*missing, (zr_mc::instance::usage::Usage{0, 0}));

    stop = true;
    auto stopped = zr_mc::instance::usage::measure(folder, stop);
    ASSERT_FALSE(stopped);
    EXPECT_TRUE(stopped.error().is_cancelled());
}

TEST(InstanceUsage, TheSignatureSeesTheTopThreeLevelsOnly) {
    zr_testkit::TempDir dir;
    const auto folder = dir.path() / "inst";
    const auto deep = folder / "minecraft" / "saves" / "w" / "level.dat";
    zr_testkit::write_file(deep, "1");
    zr_testkit::write_file(folder / "instance.json", "{}");
    set_mtime(deep, 5'000);
    const auto first = zr_mc::instance::usage::signature(folder);
    EXPECT_EQ(zr_mc::instance::usage::signature(folder), first);

    // Four levels down: a grown file with its time kept changes nothing above it.
    zr_testkit::write_file(deep, "123456");
    set_mtime(deep, 5'000);
    EXPECT_EQ(zr_mc::instance::usage::signature(folder), first);

    zr_testkit::write_file(folder / "minecraft" / "saves" / "new", "");
    EXPECT_NE(zr_mc::instance::usage::signature(folder), first);
}

TEST(InstanceGroup, WordsAreJoinedByOneBlankAndCutAtFortyCharacters) {
    using zr_mc::instance::normalise_group;
    EXPECT_EQ(normalise_group(std::nullopt), std::nullopt);
    EXPECT_EQ(normalise_group(""), std::nullopt);
    EXPECT_EQ(normalise_group(" \t\u00a0\u3000 "), std::nullopt);
    EXPECT_EQ(normalise_group("  Hayatta   kalma \n"), "Hayatta kalma");
    EXPECT_EQ(normalise_group(std::string(50, 'a')), std::string(40, 'a'));
    std::string turkish;
    for (int i = 0; i < 45; ++i) turkish += "ş";
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += "ş";
    EXPECT_EQ(normalise_group(turkish), forty);
    // A cut that falls right after a blank leaves no blank at the end.
    EXPECT_EQ(normalise_group(std::string(39, 'b') + "   cc"), std::string(39, 'b'));
}

class TrashPurge : public ::testing::Test {
protected:
    // A whole item deleted at `deleted_ms`, with the recorded size `size`.
    std::string trashed(std::string_view name, std::int64_t deleted_ms, std::uint64_t size) {
        const auto thing = dir_.path() / "things" / std::string(name);
        zr_testkit::write_file(thing, "x");
        auto entry = zr_mc::gamefiles::trash::move_to_trash(trash_, thing, zr_mc::gamefiles::trash::TrashKind::World, "main", std::string(name));
        EXPECT_TRUE(entry);
        entry->deleted_at_ms = deleted_ms;
        entry->size = size;
        zr_testkit::write_file(trash_ / entry->id / "trash.json", zr_mc::gamefiles::trash::write_trash_entry(*entry));
        return entry->id;
    }
    zr_testkit::TempDir dir_;
    fs::path trash_ = dir_.path() / "trash";
};

TEST_F(TrashPurge, ExpiredItemsGoThenTheOldestBeyondTheCapNeverTheNewest) {
    constexpr std::int64_t day = 86'400'000;
    const std::int64_t now = 100 * day;
    const auto expired = trashed("old", now - 31 * day, 10);
    const auto a = trashed("a", now - 3 * day, 100);
    const auto b = trashed("b", now - 2 * day, 100);
    const auto c = trashed("c", now - day, 500);

    auto purged = zr_mc::gamefiles::trash::purge_expired(trash_, {150, std::chrono::milliseconds(30 * day), std::chrono::milliseconds(day)}, now);
    ASSERT_TRUE(purged) << zr_mc::to_string(purged.error());
    EXPECT_EQ(*purged, (zr_mc::gamefiles::trash::PurgeStats{3, 210}));
    EXPECT_FALSE(fs::exists(trash_ / expired));
    EXPECT_FALSE(fs::exists(trash_ / a));
    EXPECT_FALSE(fs::exists(trash_ / b));
    EXPECT_TRUE(fs::exists(trash_ / c));  // alone above the cap, and the newest

    auto missing = zr_mc::gamefiles::trash::purge_expired(dir_.path() / "none", {}, now);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->removed, 0u);
}

TEST_F(TrashPurge, OnlyOldSlotsWithoutARecordOrItemAreClearedAway) {
    constexpr std::int64_t day = 86'400'000;
    const std::int64_t now = 1000 * day;
    const std::int64_t old_seconds = (now - 2 * day) / 1000;
    auto slot = [&](std::string_view name, std::optional<std::string> record) {
        const auto folder = trash_ / std::string(name);
        fs::create_directories(folder / "item");
        if (record) zr_testkit::write_file(folder / "trash.json", *record);
        set_mtime(folder, old_seconds);
        return folder;
    };
    const auto no_record = slot("no-record", std::nullopt);
    const auto damaged = slot("damaged", "{");
    const auto lost_id = trashed("lost", now, 1);
    fs::remove_all(trash_ / lost_id / "item");
    set_mtime(trash_ / lost_id, old_seconds);
    const auto young = slot("young", std::nullopt);
    set_mtime(young, now / 1000);

    auto purged = zr_mc::gamefiles::trash::purge_expired(trash_, {std::nullopt, std::chrono::milliseconds(30 * day), std::chrono::milliseconds(day)}, now);
    ASSERT_TRUE(purged);
    EXPECT_EQ(purged->removed, 2u);
    EXPECT_FALSE(fs::exists(no_record));
    EXPECT_FALSE(fs::exists(trash_ / lost_id));
    EXPECT_TRUE(fs::exists(damaged));  // a record that does not read is never cleared away
    EXPECT_TRUE(fs::exists(young));
}

}  // namespace

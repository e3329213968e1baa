#include "zr_data/logs.hpp"

#include <sys/stat.h>

#include "support.hpp"

namespace {

using namespace zr_data::testing;
using namespace std::chrono;

std::span<const std::uint8_t> bytes(std::string_view text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }

struct ManualDate {
    year_month_day date = 2025y / March / 7;
    zr_data::DailyLog::Today clock() {
        return [this] { return date; };
    }
};

TEST(DailyLog, AppendsToTodaysFileAndSwitchesAtMidnight) {
    TempDir dir;
    write_file(dir.path() / "launcher.2025-03-07.log", "earlier\n");
    ManualDate today;
    zr_data::DailyLog log(dir.path(), 7, today.clock());
    ASSERT_TRUE(log.write_all(bytes("one\n")));
    EXPECT_EQ(read_file(dir.path() / "launcher.2025-03-07.log"), "earlier\none\n");
    today.date = 2025y / March / 8;
    ASSERT_TRUE(log.write_all(bytes("two\n")));
    EXPECT_EQ(read_file(dir.path() / "launcher.2025-03-08.log"), "two\n");
    EXPECT_EQ(read_file(dir.path() / "launcher.2025-03-07.log"), "earlier\none\n");
}

TEST(DailyLog, PrunesByDateKeepingTodayAndForeignFiles) {
    TempDir dir;
    for (int d = 1; d <= 10; ++d) write_file(dir.path() / zr_data::DailyLog::file_name(2025y / February / d), "old");
    for (auto name : {"launcher.log", "launcher.old.log", "launcher.2025-13-01.log", "launcher.2026-13-45.log", "latest.log"})
        write_file(dir.path() / name, "x");
    ManualDate today;  // 2025-03-07
    zr_data::DailyLog log(dir.path(), 7, today.clock());
    ASSERT_TRUE(log.write_all(bytes("line\n")));
    // Today plus the six newest of the ten survive.
    for (int d = 1; d <= 10; ++d) EXPECT_EQ(fs::exists(dir.path() / zr_data::DailyLog::file_name(2025y / February / d)), d >= 5) << d;
    for (auto name : {"launcher.log", "launcher.old.log", "launcher.2025-13-01.log", "launcher.2026-13-45.log", "latest.log"})
        EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
}

TEST(DailyLog, FutureFilesRankNewestButTodaySurvives) {
    TempDir dir;
    for (int d = 10; d <= 17; ++d) write_file(dir.path() / zr_data::DailyLog::file_name(2025y / March / d), "future");
    ManualDate today;
    zr_data::DailyLog log(dir.path(), 7, today.clock());
    ASSERT_TRUE(log.write_all(bytes("now\n")));
    EXPECT_TRUE(fs::exists(dir.path() / "launcher.2025-03-07.log"));
    EXPECT_FALSE(fs::exists(dir.path() / "launcher.2025-03-10.log"));
    EXPECT_TRUE(fs::exists(dir.path() / "launcher.2025-03-11.log"));
}

TEST(DailyLog, KeepsWritingToTheOpenFileWhenTheFolderGoes) {
    TempDir dir;
    auto logs = dir.path() / "logs";
    fs::create_directories(logs);
    ManualDate today;
    zr_data::DailyLog log(logs, 7, today.clock());
    log.set_file_mode(0600);
    ASSERT_TRUE(log.write_all(bytes("a\n")));
    struct stat status {};
    ASSERT_EQ(::stat((logs / "launcher.2025-03-07.log").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    fs::remove_all(logs);
    EXPECT_TRUE(log.write_all(bytes("b\n")));  // still the open (now unlinked) file
    today.date = 2025y / March / 8;
    EXPECT_FALSE(log.write_all(bytes("c\n")));
    fs::create_directories(logs);
    EXPECT_TRUE(log.write_all(bytes("d\n")));
    EXPECT_EQ(read_file(logs / "launcher.2025-03-08.log"), "d\n");
}

TEST(DailyLog, NamesAndDates) {
    EXPECT_EQ(zr_data::DailyLog::file_name(2026y / March / 1), "launcher.2026-03-01.log");
    EXPECT_EQ(zr_data::DailyLog::date_of("launcher.2026-03-01.log"), 2026y / March / 1);
    for (auto name : {"launcher.log", "launcher.2026-02-30.log", "launcher.2026-3-01.log", "launcher.2026-03-01.txt"})
        EXPECT_EQ(zr_data::DailyLog::date_of(name), std::nullopt) << name;
}

}  // namespace

// Bringing items back out of the launcher trash, whatever their records say, and measuring it.
#include <gtest/gtest.h>

#include <limits>

#include "zr_mc/gamefiles/trash.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace trash = zr_mc::gamefiles::trash;

class TrashRestore : public ::testing::Test {
protected:
    zr_testkit::TempDir dir_;
    fs::path data_ = dir_.path() / "data";
    fs::path trash_ = data_ / "trash";
    fs::path outside_ = dir_.path() / "outside";

    // An item folder with a hand-made record, as any writer (or a damaged disk) might leave it.
    fs::path item(const std::string& id, const std::string& file_name, const std::string& original,
                  std::optional<std::string> relative, bool folder = true, std::int64_t deleted = 1000,
                  std::uint64_t size = 5, const std::string& kind = "world") {
        trash::TrashEntry entry;
        entry.id = id;
        entry.kind = *trash::trash_kind_from_word(kind);
        entry.name = file_name;
        entry.file_name = file_name;
        entry.original_path = original;
        entry.relative_path = std::move(relative);
        entry.deleted_at_ms = deleted;
        entry.size = size;
        auto folder_path = trash_ / id;
        zr_testkit::write_file(folder_path / "trash.json", trash::write_trash_entry(entry));
        if (folder)
            zr_testkit::write_file(folder_path / "item" / file_name / "level.dat", "world");
        else
            zr_testkit::write_file(folder_path / "item" / file_name, "file");
        return folder_path;
    }
};

TEST_F(TrashRestore, AnInstanceComesBackIntoItsEmptyFolder) {
    auto slot = item("a", "main", (data_ / "instances/main").string(), "instances/main", true, 1000, 5, "instance");
    auto target = data_ / "instances" / "main-2";
    fs::create_directories(target);
    auto entry = trash::restore_trashed_instance(slot, target);
    ASSERT_TRUE(entry) << zr_mc::to_string(entry.error());
    EXPECT_EQ(entry->id, "a");
    EXPECT_EQ(zr_testkit::read_file(target / "level.dat"), "world");
    EXPECT_FALSE(fs::exists(slot));

    // Missing parents are made; a target with content is refused and the item stays.
    auto second = item("b", "other", "/x", std::nullopt, true, 1000, 5, "instance");
    ASSERT_TRUE(trash::restore_trashed_instance(second, data_ / "deep/er/other"));
    auto third = item("c", "third", "/x", std::nullopt, true, 1000, 5, "instance");
    zr_testkit::write_file(data_ / "taken/file", "x");
    auto refused = trash::restore_trashed_instance(third, data_ / "taken");
    ASSERT_FALSE(refused);
    EXPECT_EQ(zr_mc::to_string(refused.error()), (data_ / "taken").string() + " already exists");
    EXPECT_TRUE(trash::read_trash_entry(third));
}

TEST_F(TrashRestore, ItemsThatAreNotWholeAreNotFound) {
    auto wrong_id = item("slot", "World", (data_ / "saves/World").string(), "saves/World");
    fs::rename(wrong_id, trash_ / "renamed");
    auto no_item = item("gone", "World", (data_ / "saves/World").string(), "saves/World");
    fs::remove_all(no_item / "item" / "World");
    for (const auto& folder : {trash_ / "renamed", no_item}) {
        SCOPED_TRACE(folder.string());
        auto restored = trash::restore_trashed_item(folder, data_);
        ASSERT_FALSE(restored);
        EXPECT_EQ(zr_mc::to_string(restored.error()), "trash item " + folder.string() + " not found");
        auto instance = trash::restore_trashed_instance(folder, data_ / "instances/x");
        ASSERT_FALSE(instance);
        EXPECT_EQ(instance.error().kind, zr_mc::ErrorKind::NotFound);
    }
    EXPECT_FALSE(fs::exists(data_ / "saves/World"));
    EXPECT_EQ(trash::measure_trash(trash_)->items, 0u);
}

TEST_F(TrashRestore, ItemsComeBackBesideWhatTookTheirPlace) {
    const auto saves = data_ / "instances/main/minecraft/saves";
    struct Case {
        const char* name;
        std::string file_name;
        bool folder;
        std::vector<std::string> taken;
        std::string expected;
    };
    const Case cases[] = {
        {"a free world", "World", true, {}, "World"},
        {"a taken world", "World", true, {"World"}, "World (2)"},
        {"twice taken", "World", true, {"World", "World (2)"}, "World (3)"},
        {"a file", "backup.zip", false, {"backup.zip"}, "backup (2).zip"},
        {"a folder with a dot", "1.20.1", true, {"1.20.1"}, "1.20.1 (2)"},
        {"a file with a leading dot", ".hidden", false, {".hidden"}, ".hidden (2)"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(saves);
        for (const auto& name : c.taken) zr_testkit::write_file(saves / name / "keep", "x");
        auto id = "item" + std::to_string(n++);
        auto slot = item(id, c.file_name, (saves / c.file_name).string(),
                         "instances/main/minecraft/saves/" + c.file_name, c.folder);
        auto restored = trash::restore_trashed_item(slot, data_);
        ASSERT_TRUE(restored) << zr_mc::to_string(restored.error());
        EXPECT_EQ(*restored, saves / c.expected);
        EXPECT_TRUE(fs::exists(saves / c.expected));
        EXPECT_FALSE(fs::exists(slot));
    }
}

TEST_F(TrashRestore, RelativePathsFollowAMovedDataFolderAndOddOnesFallBackToTheOriginal) {
    // Trashed from an older place of the data folder: the relative path wins.
    auto moved = item("m", "World", "/old/data/saves/World", "saves/World");
    EXPECT_EQ(trash::restore_trashed_item(moved, data_).value(), data_ / "saves/World");

    for (std::string relative : {"../saves/World", "/saves/World", ".hidden/World", ""}) {
        SCOPED_TRACE(relative);
        fs::remove_all(data_ / "other");
        auto slot = item("r", "World", (data_ / "other/World").string(), relative);
        EXPECT_EQ(trash::restore_trashed_item(slot, data_).value(), data_ / "other/World");
    }
    // Without a data folder the original path serves, inside an instance folder named by the caller.
    auto instance_folder = data_ / "instances/main";
    auto slot = item("n", "World", (instance_folder / "saves/World").string(), "instances/main/saves/World");
    const std::vector<fs::path> folders{instance_folder};
    EXPECT_EQ(trash::restore_trashed_item(slot, std::nullopt, folders).value(), instance_folder / "saves/World");
}

TEST_F(TrashRestore, AHostileRecordNeverWritesOutsideTheLaunchersFolders) {
    fs::create_directories(outside_);
    fs::create_directories(data_ / "instances");
    fs::create_directory_symlink(outside_, data_ / "instances" / "escape");
    struct Case {
        const char* name;
        std::string original;
        std::optional<std::string> relative;
        std::optional<fs::path> data;
    };
    const Case cases[] = {
        {"an absolute path elsewhere", (outside_ / "World").string(), std::nullopt, data_},
        {"dot-dot out of the data folder", (data_ / "../outside/World").string(), "../outside/World", data_},
        {"through a link inside the data folder", "/nowhere", "instances/escape/World", data_},
        {"the original through that link", (data_ / "instances/escape/World").string(), std::nullopt, data_},
        {"a relative original", "outside/World", std::nullopt, data_},
        {"the data folder itself", data_.string(), std::nullopt, data_},
        {"into the trash", (trash_ / "x").string(), "trash/x", data_},
        {"no data folder and no instance folder", (data_ / "saves/World").string(), "saves/World", std::nullopt},
        {"the system", "/etc/zorvanta-test", std::nullopt, data_},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto id = "h" + std::to_string(n++);
        auto slot = item(id, "World", c.original, c.relative);
        auto restored = trash::restore_trashed_item(slot, c.data);
        ASSERT_FALSE(restored) << restored->string();
        EXPECT_EQ(restored.error().kind, zr_mc::ErrorKind::InvalidData);
        EXPECT_TRUE(trash::read_trash_entry(slot));  // still whole in the trash
    }
    EXPECT_TRUE(fs::is_empty(outside_));
    EXPECT_FALSE(fs::exists("/etc/zorvanta-test"));
}

TEST_F(TrashRestore, MeasuringCountsWholeItemsFromTheirRecords) {
    EXPECT_EQ(trash::measure_trash(trash_)->items, 0u);  // no trash folder yet
    EXPECT_FALSE(trash::measure_trash(trash_)->oldest_ms);
    item("a", "A", "/a", std::nullopt, true, 5000, std::numeric_limits<std::uint64_t>::max() - 1);
    item("b", "B", "/b", std::nullopt, true, 4000, 10);
    item("c", "C", "/c", std::nullopt, true, -7, 0);
    zr_testkit::write_file(trash_ / "stray.txt", "x");
    auto broken = item("d", "D", "/d", std::nullopt);
    zr_testkit::write_file(broken / "trash.json", "{");
    auto totals = trash::measure_trash(trash_);
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->items, 3u);
    EXPECT_EQ(totals->bytes, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(totals->oldest_ms, -7);

    zr_testkit::write_file(dir_.path() / "plain", "x");
    auto not_folder = trash::measure_trash(dir_.path() / "plain");
    ASSERT_FALSE(not_folder);
    EXPECT_EQ(not_folder.error().kind, zr_mc::ErrorKind::Io);
}

}  // namespace

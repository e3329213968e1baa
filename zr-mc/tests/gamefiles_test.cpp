#include "zr_mc/gamefiles.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zr_mc::gamefiles;

TEST(CheckComponent, RefusesEverythingThatIsNotOneName) {
    const std::string_view bads[] = {"", ".", "..", "a/b", "..\\x", std::string_view("a\0b", 3), "/etc"};
    for (std::string_view bad : bads) {
        SCOPED_TRACE(std::string(bad));
        auto checked = zr_mc::check_component(bad);
        ASSERT_FALSE(checked);
        EXPECT_EQ(to_string(checked.error()), "invalid data: unsafe path component `" + std::string(bad) + "`");
    }
    for (std::string_view good : {"a", "...", "a.b", "ünlü", ".hidden"}) EXPECT_TRUE(zr_mc::check_component(good));
    EXPECT_FALSE(instance_game_dir("/data/instances", ".."));
    EXPECT_EQ(*instance_game_dir("/data/instances", "x"), fs::path("/data/instances/x/minecraft"));
}

TEST(UniqueInstanceId, FoldsNamesToSafeIds) {
    struct Case {
        std::string_view name, id;
    };
    const Case cases[] = {
        {"Zorvanta Survival 1.20", "zorvanta-survival-1-20"},
        {"Çılgın Ğöl Şükrü İnşaat", "cilgin-gol-sukru-insaat"},
        {"  --hello__world--  ", "hello-world"},
        {"Café Crème àèí", "cafe-creme-aei"},
        {"../../etc", "etc"},
        {"!!!", "instance"},
        {"", "instance"},
        {"日本語", "instance"},
        {"CON", "con-instance"},
        {"lpt1", "lpt1-instance"},
        {"lpt12", "lpt12"},
        {"com", "com"},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa bbbb", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {"a\xff" "b", "a-b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(unique_instance_id(c.name), c.id);
    }
}

TEST(CopyDir, CopiesTreeAndSkipsLinks) {
    zr_testkit::TempDir dir;
    auto source = dir.path() / "src";
    zr_testkit::write_file(source / "a.txt", "a");
    zr_testkit::write_file(source / "deep" / "b.txt", "bb");
    fs::create_symlink("/etc/passwd", source / "link");
    fs::create_directory_symlink(source / "deep", source / "dirlink");
    auto target = dir.path() / "dst";
    fs::create_directory(target);
    ASSERT_TRUE(copy_dir_skipping_links(source, target));
    EXPECT_EQ(zr_testkit::read_file(target / "deep" / "b.txt"), "bb");
    EXPECT_FALSE(fs::exists(fs::symlink_status(target / "link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(target / "dirlink")));
    EXPECT_EQ(dir_size(source), 3u);
    EXPECT_EQ(dir_size(dir.path() / "missing"), 0u);
    EXPECT_EQ(sibling_with_suffix(dir.path() / "linux", ".next"), dir.path() / "linux.next");
}

}  // namespace

namespace {

namespace fsops = zr_mc::gamefiles::fsops;

TEST(AddonFiles, KeepOnlyTheKindsFiles) {
    zr_testkit::TempDir dir;
    for (const char* name : {"Faithful.ZIP", "pack.zip.disabled", "pack.jar", ".hidden.zip", "sodium.jar.disabled", "old.litemod",
                             "readme.txt", ".disabled"})
        zr_testkit::write_file(dir.path() / name, "x");
    fs::create_directory(dir.path() / "x.zip");
    fs::create_symlink(dir.path() / "pack.jar", dir.path() / "link.zip");
    auto names = [&](fsops::AddonKind kind) {
        std::vector<std::string> out;
        auto listed = fsops::list_addon_files(dir.path(), kind);
        for (const auto& file : *listed) out.push_back(file.name);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(names(fsops::AddonKind::Packs), (std::vector<std::string>{"Faithful.ZIP", "pack.zip.disabled"}));
    EXPECT_EQ(names(fsops::AddonKind::Mods),
              (std::vector<std::string>{"Faithful.ZIP", "old.litemod", "pack.jar", "pack.zip.disabled", "sodium.jar.disabled"}));
    auto listed = *fsops::list_addon_files(dir.path(), fsops::AddonKind::Packs);
    EXPECT_EQ(listed[0].size, 1u);
    EXPECT_TRUE(listed[0].modified);
    EXPECT_TRUE(fsops::list_addon_files(dir.path() / "missing", fsops::AddonKind::Mods)->empty());
}

TEST(TrashOrDelete, FallsBackOnlyWhenAllowed) {
    // The test home has no trash folder on this file system's mount, so the trash may refuse;
    // either way the item must end in the trash or, when allowed, be gone.
    zr_testkit::TempDir dir;
    auto folder = dir.path() / "mods-folder";
    zr_testkit::write_file(folder / "a.jar", "x");
    fs::create_directory_symlink(folder, dir.path() / "link");
    auto removed = fsops::trash_or_delete(dir.path() / "link", fsops::PermanentDeletion::Allowed);
    ASSERT_TRUE(removed);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "link")));
    EXPECT_TRUE(fs::exists(folder / "a.jar"));  // only the link went
    auto missing = fsops::trash_or_delete(dir.path() / "nothing", fsops::PermanentDeletion::Allowed);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(to_string(missing.error()).starts_with("I/O error at"));
}

TEST(TrashItems, OnlyFoldersWithTheirRecord) {
    zr_testkit::TempDir dir;
    auto item = dir.path() / "item";
    fs::create_directories(item);
    auto refused = fsops::delete_trash_item(item);
    ASSERT_FALSE(refused);
    EXPECT_EQ(to_string(refused.error()), "trash item " + item.string() + " not found");
    EXPECT_TRUE(fs::exists(item));
    zr_testkit::write_file(item / "trash.json", "{}");
    zr_testkit::write_file(item / "files" / "a", "x");
    EXPECT_TRUE(fsops::delete_trash_item(item));
    EXPECT_FALSE(fs::exists(item));
}

}  // namespace

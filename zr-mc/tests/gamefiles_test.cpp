#include "zr_mc/gamefiles.hpp"

#include <gtest/gtest.h>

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

#include "zr_data/files.hpp"

#include <unistd.h>

#include <set>

#include "support.hpp"

namespace {

using namespace zr_data::testing;

TEST(ReadText, ReadsRegularFilesWholeAndTreatsEverythingElseAsMissing) {
    TempDir dir;
    const std::string bytes("first line\r\nsecond\0third", 25);
    write_file(dir.path() / "file", bytes);
    EXPECT_EQ(zr_data::read_text(dir.path() / "file"), bytes);
    write_file(dir.path() / "empty", "");
    EXPECT_EQ(zr_data::read_text(dir.path() / "empty"), "");
    fs::create_symlink(dir.path() / "file", dir.path() / "link");
    EXPECT_EQ(zr_data::read_text(dir.path() / "link"), bytes);  // a link to a file reads the file

    fs::create_directory(dir.path() / "folder");
    fs::create_symlink(dir.path() / "gone", dir.path() / "dangling");
    for (const char* name : {"missing", "folder", "dangling"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(zr_data::read_text(dir.path() / name), std::nullopt);
    }
    if (::geteuid() != 0) {  // root reads files without read permission
        write_file(dir.path() / "locked", "secret");
        fs::permissions(dir.path() / "locked", fs::perms::none);
        EXPECT_EQ(zr_data::read_text(dir.path() / "locked"), std::nullopt);
    }
}

TEST(RemoveLink, RemovesOnlyTheLinkItself) {
    TempDir dir;
    write_file(dir.path() / "folder" / "keep.txt", "k");
    fs::create_directory_symlink(dir.path() / "folder", dir.path() / "link");
    EXPECT_TRUE(zr_data::remove_link(dir.path() / "link"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "link")));
    EXPECT_TRUE(fs::exists(dir.path() / "folder" / "keep.txt"));

    EXPECT_TRUE(zr_data::remove_link(dir.path() / "missing"));

    auto refused = zr_data::remove_link(dir.path() / "folder");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), std::errc::file_exists);
    EXPECT_EQ(refused.error().message(), "a folder is where a link belongs");
    EXPECT_TRUE(fs::exists(dir.path() / "folder" / "keep.txt"));

    write_file(dir.path() / "file", "f");
    EXPECT_TRUE(zr_data::remove_link(dir.path() / "file"));
    EXPECT_FALSE(fs::exists(dir.path() / "file"));
}

TEST(AvailableSpace, UsesTheNearestExistingAncestor) {
    TempDir dir;
    auto deep = dir.path() / "a" / "b" / "c";
    auto near = zr_data::available_space(deep);
    ASSERT_TRUE(near);
    EXPECT_GT(*near, 0u);
    auto total = zr_data::total_space(deep);
    ASSERT_TRUE(total);
    EXPECT_GE(*total, *near);
    EXPECT_FALSE(zr_data::available_space("no-such-relative/also-missing"));
}

TEST(WalkReadable, OrdersAndSkipsWithoutFollowingLinks) {
    TempDir dir;
    write_file(dir.path() / "a" / "b" / "file", "12345");
    fs::create_directory_symlink(dir.path() / "a", dir.path() / "a" / "b" / "loop");
    std::vector<std::string> contents_first, parents_first;
    auto relative = [&](const zr_data::WalkEntry& entry) { return fs::relative(entry.path, dir.path()).string(); };
    zr_data::walk_readable(dir.path(), zr_data::WalkOrder::ContentsFirst, [&](const zr_data::WalkEntry& entry) {
        contents_first.push_back(relative(entry));
        if (entry.type == fs::file_type::regular) { EXPECT_EQ(entry.size, 5u); }
    });
    zr_data::walk_readable(dir.path(), zr_data::WalkOrder::ParentsFirst, [&](const zr_data::WalkEntry& entry) { parents_first.push_back(relative(entry)); });
    ASSERT_EQ(contents_first.size(), 4u);
    EXPECT_EQ(contents_first.back(), "a");
    EXPECT_EQ(contents_first[2], "a/b");
    EXPECT_EQ(parents_first.front(), "a");
    EXPECT_EQ(parents_first[1], "a/b");
    EXPECT_EQ(std::set(contents_first.begin(), contents_first.end()), std::set(parents_first.begin(), parents_first.end()));
}

TEST(WalkReadable, DeepTreesDoNotExhaustTheStack) {
    TempDir dir;
    fs::path deep = dir.path();
    for (int i = 0; i < 300; ++i) deep /= "d";
    fs::create_directories(deep);
    int count = 0;
    zr_data::walk_readable(dir.path(), zr_data::WalkOrder::ContentsFirst, [&](const zr_data::WalkEntry&) { ++count; });
    EXPECT_EQ(count, 300);
}

}  // namespace

#include "zr_cloud_diz/copies.hpp"

#include <gtest/gtest.h>

#include "map_keyring.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace copies = zr_cloud_diz::copies;

using RowsKeyring = zr_diz_test::MapKeyring;

TEST(CloudDizCopies, ListFileShapes) {
    struct Case {
        const char* text;
        bool reads;
        copies::Index index;
    };
    const std::vector<Case> cases = {
        {R"({"owner":"p1","accounts":["a","b"]})", true, {"p1", {"a", "b"}}},
        {R"({"accounts":[],"extra":{"x":1},"owner":""} )", true, {"", {}}},
        {R"(["p1",["a"]])", true, {"p1", {"a"}}},
        {R"({"owner":"p1"})", false, {}},
        {R"({"owner":"p1","accounts":["a"]} x)", false, {}},
        {R"({"owner":"p1","owner":"p2","accounts":[]})", false, {}},
        {R"({"owner":"p1","accounts":[1]})", false, {}},
        {R"({"owner":null,"accounts":[]})", false, {}},
        {R"(["p1"])", false, {}},
        {R"(["p1",[],3])", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = copies::parse_index(c.text);
        ASSERT_EQ(parsed.has_value(), c.reads) << (parsed ? "" : parsed.error());
        if (parsed) {
            EXPECT_EQ(*parsed, c.index);
        }
    }
    EXPECT_EQ(copies::write_index_text({"p1", {"a", "b"}}), R"({"owner":"p1","accounts":["a","b"]})");
}

TEST(CloudDizCopies, ForgetAllDeletesEveryListedEntryAndKeepsTheOnesTheKeyringRefused) {
    zr_testkit::TempDir dir;
    const auto path = dir.path() / "cloud-diz" / "copies.json";
    zr_testkit::write_file(path, R"({"owner":"p1","accounts":["a","b","c"]})");
    RowsKeyring keyring;
    keyring.entries = {{"cloud-diz-rows/a", R"({"v":1})"},
                       {"cloud-diz-rows/b", "#zr-parts/1 3 2\n{\"v\""},
                       {"cloud-diz-rows/b#3.1", ":1}"},
                       {"cloud-diz-rows/c", "x"},
                       {"cloud-diz-rows/unlisted", "x"},
                       {"diz-login-commands/a", "[]"}};
    keyring.refuse.insert("cloud-diz-rows/c");
    copies::forget_all(path, keyring);
    EXPECT_EQ(keyring.entries, (std::map<std::string, std::string, std::less<>>{
                                   {"cloud-diz-rows/c", "x"}, {"cloud-diz-rows/unlisted", "x"}, {"diz-login-commands/a", "[]"}}));
    EXPECT_EQ(zr_testkit::read_file(path), R"({"owner":"","accounts":["c"]})");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "cloud-diz" / "copies.json.tmp"));

    // Once the keyring lets go, the next run finishes; an empty list of nobody's is left alone.
    keyring.refuse.clear();
    copies::forget_all(path, keyring);
    EXPECT_EQ(zr_testkit::read_file(path), R"({"owner":"","accounts":[]})");
    std::filesystem::remove(path);
    copies::forget_all(path, keyring);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(CloudDizCopies, ADamagedListCountsAsEmpty) {
    zr_testkit::TempDir dir;
    const auto path = dir.path() / "copies.json";
    zr_testkit::write_file(path, R"({"owner":"p1"})");
    EXPECT_EQ(copies::read_index(path), copies::Index{});
    RowsKeyring keyring;
    keyring.entries["cloud-diz-rows/a"] = "x";
    copies::forget_all(path, keyring);
    EXPECT_EQ(keyring.entries.size(), 1u);
    EXPECT_EQ(zr_testkit::read_file(path), R"({"owner":"p1"})");
}

}  // namespace

// The add-on index and the content sync's records as the instance screens read them.
#include <gtest/gtest.h>

#include "zr_mc/addons/index.hpp"
#include "zr_mc/instance/content_state.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace addon_index = zr_mc::addons::index;
namespace content = zr_mc::instance::content_state;

TEST(AddonIndex, RecordsAreTrustedOnlyWhileTheFileStillMatches) {
    const auto parsed = addon_index::parse_index(
        R"({"schemaVersion":1,"files":{)"
        R"("mods/sodium.jar":{"size":10,"modifiedMs":5000,"sha1":"a","source":{"projectId":"AANobbMI","versionId":"v1",)"
        R"("versionNumber":"0.5.8","title":"Sodium","iconUrl":null},"lookedUpMs":null},)"
        R"("mods/own.jar":{"size":3,"modifiedMs":null,"sha1":"b","source":null,"lookedUpMs":null}},"modpack":null,"future":1})",
        "addons.json");
    ASSERT_EQ(parsed.files.size(), 2u);
    struct Case {
        std::string_view file;
        std::uint64_t size;
        std::optional<std::int64_t> modified;
        bool fresh;
    };
    const Case cases[] = {
        {"sodium.jar", 10, 5000, true},
        {"sodium.jar.disabled", 10, 5000, true},  // a turned-off file keeps its record
        {"sodium.jar", 10, std::nullopt, true},   // no time on one side: the size decides
        {"sodium.jar", 11, 5000, false},
        {"sodium.jar", 10, 6000, false},
        {"SODIUM.jar", 10, 5000, false},
        {"own.jar", 3, 1, false},  // fresh, but without a source
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsed.fresh_record("mods", c.file, c.size, c.modified).has_value(), c.fresh) << c.file;
    EXPECT_EQ(parsed.fresh_record("mods", "sodium.jar", 10, 5000)->title, "Sodium");
    EXPECT_EQ(addon_index::record_key("mods", ".disabled"), "mods/");
    EXPECT_EQ(addon_index::record_key("mods", "x.disabled"), "mods/x");
}

TEST(AddonIndex, ATextThatDoesNotReadGivesAnEmptyIndex) {
    for (std::string_view text : {
             "", "[]", R"({"files":{"mods/a.jar":{"size":-1,"sha1":"a"}}})",
             R"({"files":{"mods/a.jar":{"size":1}}})",                                   // no sha1
             R"({"files":{"mods/a.jar":{"size":1,"sha1":"a","source":{"projectId":"p"}}}})",  // no versionId
             R"({"files":{},"files":{}})", R"({"files":{}} x)", R"({"schemaVersion":4294967296})",
         })
        EXPECT_TRUE(addon_index::parse_index(text, "addons.json").files.empty()) << text;
    zr_testkit::TempDir dir;
    EXPECT_TRUE(addon_index::load_index(dir.path() / "none.json").files.empty());
}

TEST(ContentState, PackFilesAndSetStatesReadTheirFileMaps) {
    auto files = content::parse_pack_files(
        R"({"packId":"zorvanta","files":{"mods/Sodium.jar":{"sha1":"a","item":"sodium"},"config/x.txt":{"sha1":"b"}},)"
        R"("groups":{},"unknown":[1]})");
    ASSERT_TRUE(files) << files.error();
    EXPECT_EQ(*files, (content::PackFiles{{"config/x.txt", std::nullopt}, {"mods/Sodium.jar", "sodium"}}));
    EXPECT_FALSE(content::parse_pack_files(R"({"files":{"mods/a.jar":{"item":"a"}}})"));  // no sha1
    EXPECT_FALSE(content::parse_pack_files(R"({"files":{"mods/a.jar":{"sha1":"a","item":3}}})"));

    auto sets = content::parse_set_states(
        R"({"sets":{"pvp-1":{"name":"PvP","purpose":"pvp","state":{"files":{"mods/a.jar":{"sha1":"a","item":"a"}}},)"
        R"("applied":{"dependencies":{"minecraft":"1.20.1"},"items":[{"id":"a","path":"mods/a.jar","title":"Alpha"}]}},)"
        R"("empty":{"name":"Boş","purpose":"other","applied":null}}})");
    ASSERT_TRUE(sets) << sets.error();
    ASSERT_EQ(sets->size(), 2u);
    EXPECT_EQ(sets->at("pvp-1").files.at("mods/a.jar"), "a");
    EXPECT_EQ(sets->at("pvp-1").item_names, (std::map<std::string, std::string>{{"a", "Alpha"}}));
    EXPECT_TRUE(sets->at("empty").files.empty());
    EXPECT_TRUE(sets->at("empty").item_names.empty());
    for (std::string_view bad : {R"({"sets":{"x":{"name":"X","purpose":"fun"}}})",
                                 R"({"sets":{"x":{"name":"X","purpose":"pvp","applied":{"items":[{"id":"a"}]}}}})",
                                 R"({"sets":{"x":{"name":"X","purpose":"pvp","applied":{"items":{}}}}})"})
        EXPECT_FALSE(content::parse_set_states(bad)) << bad;
    EXPECT_FALSE(content::parse_set_states(R"({"sets":{},"sets":{}})"));

    zr_testkit::TempDir dir;
    EXPECT_FALSE(content::load_pack_files(dir.path()));
    zr_testkit::write_file(dir.path() / ".zorvanta" / "mod-sets.json", "{broken");
    EXPECT_TRUE(content::load_set_states(dir.path()).empty());
}

TEST(ContentState, TheLaunchersOverlayJarsAreKnownByName) {
    auto jars = content::parse_overlay_record(
        R"({"files":{"Zorvanta-Overlay-2.0.1.jar":{"sha1":"ab","minecraft":"1.21.4"},"old.jar":["cd","1.20.1"]},"x":1})");
    ASSERT_TRUE(jars) << jars.error();
    EXPECT_EQ(*jars, (std::set<std::string>{"old.jar", "zorvanta-overlay-2.0.1.jar"}));
    EXPECT_TRUE(content::is_overlay_jar(*jars, "ZORVANTA-OVERLAY-2.0.1.JAR.DISABLED"));
    // The form the launcher's overlay installer writes names the same jars.
    auto short_form = content::parse_overlay_record(R"({"jars":["Zorvanta-Overlay-2.0.1.jar"]})");
    ASSERT_TRUE(short_form) << short_form.error();
    EXPECT_EQ(*short_form, (std::set<std::string>{"zorvanta-overlay-2.0.1.jar"}));
    EXPECT_FALSE(content::parse_overlay_record(R"({"jars":[1]})"));
    EXPECT_TRUE(content::is_overlay_jar(*jars, "old.jar"));
    EXPECT_FALSE(content::is_overlay_jar(*jars, "old.jar.disabled.disabled"));
    EXPECT_FALSE(content::is_overlay_jar(*jars, "sodium.jar"));
    EXPECT_EQ(content::parse_overlay_record(R"([{"a.jar":["s","m"]}])").value(), std::set<std::string>{"a.jar"});
    for (std::string_view bad : {R"({"files":{"a.jar":{"sha1":"s"}}})", R"({"files":{"a.jar":["s"]}})", "[]", "{} {}"})
        EXPECT_FALSE(content::parse_overlay_record(bad)) << bad;
    zr_testkit::TempDir dir;
    EXPECT_TRUE(content::recorded_overlay_jars(dir.path()).empty());
}

}  // namespace

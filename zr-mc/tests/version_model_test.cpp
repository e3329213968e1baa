#include "support.hpp"

#include <zr_mc/install/assets.hpp>
#include <zr_mc/version/manifest.hpp>
#include <zr_mc/version/model.hpp>
#include <zr_mc/version/resolve.hpp>
#include <zr_testkit/log_capture.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zr_mc::version;
using zr_mc_test::fixture_files;
using zr_mc_test::read_text;

namespace {

// The texts an argument list gives when every conditional entry is counted.
std::size_t argument_count(const std::vector<model::Argument>& list) { return list.size(); }

bool is_version_document(const nlohmann::json& json) {
    return json.is_object() && json.contains("id") && (json.contains("mainClass") || json.contains("libraries"));
}

}  // namespace

TEST(VersionFixtures, EveryRealVersionDocumentReads) {
    auto files = fixture_files("version-json");
    if (files.empty()) GTEST_SKIP() << "no fixtures folder here";
    for (const auto& path : files) {
        if (path.parent_path().filename() == "odd") continue;
        SCOPED_TRACE(path.string());
        auto version = model::parse_version_json(read_text(path), path.string());
        ASSERT_TRUE(version) << zr_mc::to_string(version.error());
        EXPECT_FALSE(version->id.empty());
        EXPECT_FALSE(version->libraries.empty());
        // Old documents give their game arguments as one text, newer ones as lists.
        if (version->minecraft_arguments) {
            EXPECT_FALSE(version->minecraft_arguments->empty());
        } else {
            ASSERT_TRUE(version->arguments);
            EXPECT_GT(argument_count(version->arguments->game), 0u);
            EXPECT_GT(argument_count(version->arguments->jvm), 0u);
        }
        auto resolved = resolve::merge_chain({*version});
        ASSERT_TRUE(resolved) << zr_mc::to_string(resolved.error());
        EXPECT_EQ(resolved->chain.size(), 1u);
    }
    // A document rewritten by another launcher writes its Java major version as 8.0; an
    // integer field given a fraction makes the document unreadable, with the reader's text.
    auto odd = fixture_files("version-json/odd");
    ASSERT_FALSE(odd.empty());
    auto version = model::parse_version_json(read_text(odd.front()), "odd");
    ASSERT_FALSE(version);
    EXPECT_EQ(zr_mc::to_string(version.error()), "invalid JSON in odd: invalid type: floating point `8.0`, expected u32");
}

TEST(VersionFixtures, LoaderProfilesReadAndMergeOntoTheirParents) {
    auto files = fixture_files("loader-profiles");
    if (files.empty()) GTEST_SKIP() << "no fixtures folder here";
    auto parents = fixture_files("version-json");
    std::size_t merged = 0, documents = 0;
    for (const auto& path : files) {
        auto text = read_text(path);
        auto json = nlohmann::json::parse(text, nullptr, false);
        if (!is_version_document(json)) continue;
        ++documents;
        SCOPED_TRACE(path.string());
        auto profile = model::parse_version_json(text, path.string());
        ASSERT_TRUE(profile) << zr_mc::to_string(profile.error());
        if (!profile->inherits_from) continue;
        for (const auto& parent_path : parents) {
            if (parent_path.stem() != *profile->inherits_from) continue;
            auto parent = model::parse_version_json(read_text(parent_path), parent_path.string());
            ASSERT_TRUE(parent);
            auto resolved = resolve::merge_chain({*profile, *parent});
            ASSERT_TRUE(resolved) << zr_mc::to_string(resolved.error());
            EXPECT_EQ(resolved->id, profile->id);
            EXPECT_EQ(resolved->chain, (std::vector<std::string>{profile->id, parent->id}));
            EXPECT_EQ(resolved->main_class, *profile->main_class);
            EXPECT_EQ(resolved->client_source, parent->id);  // the jar comes from the game version
            EXPECT_TRUE(resolved->asset_index);
            // Loader libraries come first; the parent's follow unless replaced.
            ASSERT_FALSE(profile->libraries.empty());
            EXPECT_EQ(resolved->libraries.front().name, profile->libraries.front().name);
            EXPECT_GT(resolved->libraries.size(), profile->libraries.size());
            ++merged;
        }
    }
    EXPECT_GE(documents, 8u);
    EXPECT_GE(merged, 3u);  // fabric 1.16.5, 1.8.9 and neoforge 21.1.248 over their parents
}

TEST(VersionFixtures, ManifestsAssetIndexesAndLoaderListsRead) {
    auto manifests = fixture_files("version-manifest");
    if (manifests.empty()) GTEST_SKIP() << "no fixtures folder here";
    for (const auto& path : manifests) {
        SCOPED_TRACE(path.string());
        auto manifest = manifest::parse_version_manifest(read_text(path));
        if (path.filename() == "version_manifest.json") {  // the older format has no digests
            ASSERT_FALSE(manifest);
            EXPECT_EQ(zr_mc::to_string(manifest.error()), "invalid JSON in version manifest: missing field `sha1`");
            continue;
        }
        ASSERT_TRUE(manifest) << zr_mc::to_string(manifest.error());
        ASSERT_GT(manifest->versions.size(), 100u);
        EXPECT_TRUE(manifest->find(manifest->latest.release));
        for (std::size_t i = 1; i < manifest->versions.size(); ++i) {
            auto earlier = manifest::parse_release_time(manifest->versions[i - 1].release_time);
            auto later = manifest::parse_release_time(manifest->versions[i].release_time);
            ASSERT_TRUE(earlier && later);
            ASSERT_GE(*earlier, *later) << manifest->versions[i].id;
        }
    }
    for (const auto& path : fixture_files("asset-index")) {
        SCOPED_TRACE(path.string());
        auto text = read_text(path);
        auto index = zr_mc::install::assets::parse_asset_index(text);
        ASSERT_TRUE(index) << index.error();
        EXPECT_GT(index->objects.size(), 100u);
        auto hashes = zr_mc::install::assets::parse_asset_index_file(text);
        ASSERT_TRUE(hashes) << hashes.error();
        EXPECT_EQ(hashes->objects.size(), index->objects.size());
    }
    for (auto name : {"loader-profiles/fabric/meta-v2-versions-loader.json", "loader-profiles/quilt/meta-v3-versions-loader.json"}) {
        SCOPED_TRACE(name);
        auto list = manifest::parse_game_version_list(read_text(zr_mc_test::fixtures_dir() / name));
        ASSERT_TRUE(list);
        EXPECT_GT(list->size(), 10u);
    }
}

TEST(VersionJsonReader, DocumentFaultsAndLenientEntries) {
    struct Case {
        const char* text;
        const char* error;  // empty: reads
    };
    const Case cases[] = {
        {R"({"id":""})", ""},
        {R"({})", "missing field `id`"},
        {R"({"id":null})", "invalid type"},
        {R"({"id":"a","id":"b"})", "duplicate field `id`"},
        {R"({"id":"a","x":1,"x":2})", ""},
        {R"({"id":"a","type":3})", "invalid type"},
        {R"({"id":"a","libraries":{}})", "invalid type"},
        {R"({"id":"a","downloads":[]})", "invalid type"},
        {R"({"id":"a","complianceLevel":4294967295})", ""},
        {R"({"id":"a","complianceLevel":4294967296})", "invalid value"},
        {R"({"id":"a","complianceLevel":1.5})", "invalid"},
        {R"({"id":"a","assetIndex":{"sha1":"x"}})", "missing field `id`"},
        {R"({"id":"a","assetIndex":{"id":"1","url":"u","url":"v"}})", "duplicate field `url`"},
        {R"({"id":"a","arguments":"x"})", "struct Arguments"},
        {R"({"id":"a","arguments":{"game":"x"}})", "invalid type"},
        {R"({"id":"a","arguments":{"jvm":[],"jvm":[]}})", "duplicate field `jvm`"},
        {R"({"id":"a","logging":{"client":{"file":{"sha1":"x"}}}})", "missing field `id`"},
        {R"({"id":"a","logging":{"client":{},"client":{}}})", "duplicate field `client`"},
        {R"({"id":"a","javaVersion":{"majorVersion":4294967296}})", "invalid value"},
        {R"({"id":"a","libraries":[{"name":"x","name":"y"}]})", ""},
        {R"({"id":"a"} x)", "parse error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = model::parse_version_json(c.text, "doc");
        if (*c.error == '\0') {
            EXPECT_TRUE(read) << zr_mc::to_string(read.error());
        } else {
            ASSERT_FALSE(read);
            EXPECT_NE(zr_mc::to_string(read.error()).find(c.error), std::string::npos) << zr_mc::to_string(read.error());
            EXPECT_TRUE(zr_mc::to_string(read.error()).starts_with("invalid JSON in doc: "));
        }
    }
    auto capture = zr_testkit::LogCapture::install("warn");
    auto version = model::parse_version_json(R"({"id":"a",
        "libraries":[{"name":"g:a:1"},"text",{"name":"g:b:1","rules":[{"action":"Allow"}]},{"name":"g:c:1","size":-1},{"name":"g:d:1"}],
        "downloads":{"client":{"url":"u","sha1":"s"},"server":7},
        "arguments":{"jvm":["-Djava.library.path=${natives_directory}",7,{"value":"v"},{"rules":null,"value":"x"},
                            {"rules":[],"value":["a",1]},{"value":["a","b"],"extra":{}},null]}})",
                                             "doc");
    ASSERT_TRUE(version) << zr_mc::to_string(version.error());
    ASSERT_EQ(version->libraries.size(), 2u);
    EXPECT_EQ(version->libraries[1].name, "g:d:1");
    EXPECT_EQ(version->downloads.size(), 1u);
    ASSERT_EQ(version->arguments->jvm.size(), 3u);
    auto& listed = std::get<model::ConditionalArgument>(version->arguments->jvm[2]);
    EXPECT_EQ(listed.value.texts, (std::vector<std::string>{"a", "b"}));
    auto lines = capture->lines();
    auto count = [&](std::string_view text) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("skipping malformed entry in version JSON"), 3 + 4);
    EXPECT_EQ(count("skipping malformed download in version JSON"), 1);
    EXPECT_EQ(count("data did not match any variant of untagged enum Argument"), 4);
}

TEST(VersionJsonReader, PeekAndProfileRewrite) {
    struct Peek {
        const char* text;
        std::optional<std::uint32_t> major;
    };
    const Peek peeks[] = {
        {R"({"id":"a"})", 8u},
        {R"({"id":"a","inheritsFrom":null})", std::nullopt},
        {R"({"javaVersion":{"majorVersion":21}})", 21u},
        {R"({"id":"a","javaVersion":{}})", std::nullopt},
        {R"({"id":"a","javaVersion":{"majorVersion":17.0}})", std::nullopt},
        {R"(not json)", std::nullopt},
    };
    for (const auto& p : peeks) {
        SCOPED_TRACE(p.text);
        EXPECT_EQ(model::peek_version_json(p.text), p.major);
    }
    struct Rewrite {
        const char* profile;
        const char* error;
    };
    const Rewrite rewrites[] = {
        {R"({"mainClass":"M","inheritsFrom":"1.20.1"})", ""},
        {R"({"mainClass":"M","inheritsFrom":"  "})", ""},
        {R"({"mainClass":"M","inheritsFrom":7})", ""},
        {R"({"mainClass":"M","inheritsFrom":"1.20.1 "})", "invalid data: Fabric profile is made for Minecraft 1.20.1 , not 1.20.1"},
        {R"({"mainClass":"   "})", "invalid data: Fabric profile has no mainClass"},
        {R"([1])", "invalid data: Fabric profile is not a JSON object"},
    };
    for (const auto& r : rewrites) {
        SCOPED_TRACE(r.profile);
        auto result = model::rewrite_profile_json(nlohmann::json::parse(r.profile), "fabric-1", "1.20.1", "Fabric profile");
        if (*r.error == '\0') {
            ASSERT_TRUE(result) << zr_mc::to_string(result.error());
            EXPECT_EQ((*result)["id"], "fabric-1");
            EXPECT_EQ((*result)["inheritsFrom"], "1.20.1");
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(zr_mc::to_string(result.error()), r.error);
        }
    }
}

TEST(VersionManifestReader, FaultsOrderAndTimes) {
    auto entry = [](std::string id, std::string time, std::string extra = "") {
        return R"({"id":")" + id + R"(","type":"release","url":"u","releaseTime":")" + time + R"(","sha1":"s")" + extra + "}";
    };
    auto doc = [](std::string versions) { return R"({"latest":{"release":"a","snapshot":"b"},"versions":[)" + versions + "]}"; };
    auto manifest = manifest::parse_version_manifest(
        doc(entry("z", "") + "," + entry("old", "2010-09-18") + "," + entry("b", "2010-09-18T21:35:15+0000") + "," +
            entry("a", "2010-09-18T21:35:15+00:00") + "," + entry("y", "nonsense") + "," + entry("new", "2024-01-08T14:37:52Z")));
    ASSERT_TRUE(manifest) << zr_mc::to_string(manifest.error());
    std::vector<std::string> ids;
    for (const auto& v : manifest->versions) ids.push_back(v.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"new", "b", "a", "old", "y", "z"}));
    EXPECT_EQ(manifest->versions[0].compliance_level, 0u);

    const char* faults[] = {"sha1", "latest", "null time", "duplicate"};
    const std::string bad[] = {
        doc(R"({"id":"a","type":"release","url":"u","releaseTime":"t"})"),
        R"({"versions":[]})",
        doc(entry("a", "t", R"(,"time":null)")),
        doc(R"({"id":"a","id":"b","type":"release","url":"u","releaseTime":"t","sha1":"s"})"),
    };
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        SCOPED_TRACE(faults[i]);
        auto read = manifest::parse_version_manifest(bad[i]);
        ASSERT_FALSE(read);
        EXPECT_TRUE(zr_mc::to_string(read.error()).starts_with("invalid JSON in version manifest: "));
    }
    auto time = manifest::parse_release_time("2024-01-08T14:37:52+0000");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->seconds, 1704724672);
    auto fraction = manifest::parse_release_time("2026-08-22T16:48:49.12167408");
    ASSERT_TRUE(fraction);
    EXPECT_EQ(fraction->nanos, 121674080u);
    EXPECT_FALSE(manifest::parse_release_time("  "));
    EXPECT_EQ(manifest::parse_release_time("20100918"), manifest::parse_release_time("2010-09-18T00:00:00Z"));
    EXPECT_FALSE(manifest::parse_release_time("2010-0918"));

    auto list = manifest::parse_game_version_list(R"([{"version":"1.21.1","stable":true},{"version":" 1.20.6 "},null,7,{"v":1},{"version":12}])");
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (std::vector<std::string>{"1.21.1", "1.20.6"}));
    EXPECT_FALSE(manifest::parse_game_version_list(R"({"versions":[]})"));
    EXPECT_FALSE(manifest::parse_game_version_list("[] []"));
}

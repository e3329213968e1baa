#include <gtest/gtest.h>

#include "content_test_support.hpp"
#include "zr_content/model/manifest.hpp"
#include "zr_content/model/pack_check.hpp"
#include "zr_content/model/pack.hpp"

namespace {

namespace pack = zr_content::model::pack;
namespace manifest = zr_content::model::manifest;

// Reads one record the way a stored document is read (repeated known keys refused).
template <class F>
auto read_text(const std::string& text, F reader) {
    zr_json::RepeatedKeyLog log;
    auto document = zr_json::parse_strict(text, {zr_json::RepeatedKeys::RefuseKnown, 0}, &log);
    EXPECT_TRUE(document.has_value()) << text;
    zr_json::RepeatedKeyScope scope(log);
    return reader(*document);
}

template <class T>
std::string written(const T& value) {
    zr_json::Writer w;
    pack::write_json(w, value);
    return std::move(w).text();
}

TEST(PackFileRecord, ReadsWithDefaultsAndRefusesBadShapes) {
    struct Case {
        std::string text;
        std::string error;  // empty: reads
    };
    const Case cases[] = {
        {R"({"path":"mods/a.jar","hashes":{"sha1":"x"}})", ""},
        {R"(["mods/a.jar",{"sha1":"x"}])", ""},
        {R"({"path":"mods/a.jar","hashes":{"sha1":"x"},"other":{"deep":[1,{"k":null}]}})", ""},
        {R"({"path":"mods/a.jar","hashes":{"sha1":"x"},"fileSize":0})", ""},
        {R"({"hashes":{"sha1":"x"}})", "missing field `path`"},
        {R"({})", "missing field `path`"},
        {R"(["mods/a.jar"])", "invalid length"},
        {R"(["mods/a.jar",{"sha1":"x"},null,[],0,"extra"])", "invalid length"},
        {R"({"path":"a","path":"b","hashes":{"sha1":"x"}})", "duplicate field `path`"},
        {R"({"path":"a","hashes":{"sha1":"x"},"downloads":null})", "invalid type"},
        {R"({"path":"a","hashes":{"sha1":"x"},"fileSize":null})", "invalid type"},
        {R"({"path":"a","hashes":{"sha1":"x"},"fileSize":-1})", "invalid"},
        {R"({"path":"a","hashes":{"sha1":"x"},"fileSize":1.5})", "invalid type"},
        {R"({"path":"a","hashes":{"sha1":"x"},"fileSize":18446744073709551616})", "invalid"},
        {R"({"path":"a","hashes":{"sha512":"x"}})", "missing field `sha1`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto file = read_text(c.text, pack::read_pack_file);
        if (c.error.empty()) {
            ASSERT_TRUE(file.has_value()) << file.error();
            EXPECT_EQ(file->path, "mods/a.jar");
            EXPECT_FALSE(file->hashes.sha512);
            EXPECT_FALSE(file->env);
            EXPECT_TRUE(file->downloads.empty());
            EXPECT_EQ(file->file_size, 0u);
        } else {
            ASSERT_FALSE(file.has_value());
            EXPECT_NE(file.error().find(c.error), std::string::npos) << file.error();
        }
    }
}

TEST(PackFileRecord, ReadsSideWordsWithTheirCatchAll) {
    struct Case {
        std::string env;
        bool present;
        pack::EnvSupport client, server;
    };
    using E = pack::EnvSupport;
    const Case cases[] = {
        {"{}", true, E::Required, E::Required},
        {R"({"client":"unsupported"})", true, E::Unsupported, E::Required},
        {R"({"client":"Optional","server":"both"})", true, E::Unknown, E::Unknown},
        {R"({"client":"","server":"optional"})", true, E::Unknown, E::Optional},
        {R"({"client":{"optional":null}})", true, E::Optional, E::Required},
        {"null", false, E::Required, E::Required},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env);
        auto file = read_text(R"({"path":"mods/a.jar","hashes":{"sha1":"x","sha512":null},"env":)" + c.env + "}",
                              pack::read_pack_file);
        ASSERT_TRUE(file.has_value()) << file.error();
        EXPECT_FALSE(file->hashes.sha512);
        ASSERT_EQ(file->env.has_value(), c.present);
        if (c.present) {
            EXPECT_EQ(file->env->client, c.client);
            EXPECT_EQ(file->env->server, c.server);
        }
    }
    auto wrong = read_text(R"({"path":"a","hashes":{"sha1":"x"},"env":{"client":1}})", pack::read_pack_file);
    EXPECT_FALSE(wrong.has_value());
}

TEST(PackFileRecord, WritesInDeclarationOrderAndReadsBack) {
    pack::PackFile bare{"mods/a.jar", {"abc", std::nullopt}, std::nullopt, {}, 0};
    EXPECT_EQ(written(bare), R"({"path":"mods/a.jar","hashes":{"sha1":"abc"},"downloads":[],"fileSize":0})");
    pack::PackFile full{"mods/b.jar",
                        {"abc", "def"},
                        pack::PackEnv{pack::EnvSupport::Unknown, pack::EnvSupport::Unsupported},
                        {"https://a.example/b.jar", "http://b.example/b.jar"},
                        18446744073709551615ull};
    EXPECT_EQ(written(full),
              R"({"path":"mods/b.jar","hashes":{"sha1":"abc","sha512":"def"},"env":{"client":"unknown","server":"unsupported"},)"
              R"("downloads":["https://a.example/b.jar","http://b.example/b.jar"],"fileSize":18446744073709551615})");
    for (const auto& file : {bare, full}) {
        auto back = read_text(written(file), pack::read_pack_file);
        ASSERT_TRUE(back.has_value()) << back.error();
        EXPECT_EQ(*back, file);
    }
}

TEST(PackDependenciesRecord, ReadsLoadersAsOptional) {
    auto only = read_text(R"({"minecraft":"1.21.1","forge":null,"x":[1]})", pack::read_pack_dependencies);
    ASSERT_TRUE(only.has_value()) << only.error();
    EXPECT_EQ(only->minecraft, "1.21.1");
    EXPECT_FALSE(only->forge || only->fabric_loader || only->quilt_loader || only->neoforge);
    EXPECT_EQ(written(*only), R"({"minecraft":"1.21.1"})");
    auto missing = read_text(R"({"fabric-loader":"0.16.10"})", pack::read_pack_dependencies);
    ASSERT_FALSE(missing.has_value());
    EXPECT_NE(missing.error().find("missing field `minecraft`"), std::string::npos);
    pack::PackDependencies all{"1.20.1", "0.15.0", "0.26.0", "47.3.0", "20.1.1"};
    EXPECT_EQ(written(all),
              R"({"minecraft":"1.20.1","fabric-loader":"0.15.0","quilt-loader":"0.26.0","forge":"47.3.0","neoforge":"20.1.1"})");
    EXPECT_EQ(read_text(written(all), pack::read_pack_dependencies).value(), all);
}

TEST(PackItemRecord, ReadsDefaultsWordsAndRefusals) {
    auto bare = read_text(R"({"id":"a","path":"mods/a.jar","title":"A"})", pack::read_pack_item);
    ASSERT_TRUE(bare.has_value()) << bare.error();
    EXPECT_FALSE(bare->summary || bare->icon_url || bare->page_url || bare->modrinth);
    EXPECT_EQ(bare->category, zr_content::ItemCategory::Other);
    EXPECT_TRUE(bare->default_enabled);
    EXPECT_TRUE(bare->requirements.empty());
    EXPECT_FALSE(bare->library);
    EXPECT_EQ(written(*bare), R"({"id":"a","path":"mods/a.jar","title":"A","category":"other","defaultEnabled":true})");

    struct Word {
        std::string word;
        zr_content::ItemCategory category;
    };
    using C = zr_content::ItemCategory;
    for (const auto& w : {Word{"\"visual\"", C::Visual}, Word{"\"Visual\"", C::Other}, Word{"\"shaders\"", C::Other},
                          Word{"\"library\"", C::Library}, Word{R"({"gameplay":null})", C::Gameplay}}) {
        SCOPED_TRACE(w.word);
        auto item = read_text(R"({"id":"a","path":"p","title":"t","category":)" + w.word + "}", pack::read_pack_item);
        ASSERT_TRUE(item.has_value()) << item.error();
        EXPECT_EQ(item->category, w.category);
    }

    const std::pair<std::string, std::string> refused[] = {
        {R"({"path":"p","title":"t"})", "missing field `id`"},
        {R"({"id":"a","title":"t"})", "missing field `path`"},
        {R"({"id":"a","path":"p"})", "missing field `title`"},
        {R"({"id":"a","path":"p","title":"t","requires":null})", "invalid type"},
        {R"({"id":"a","path":"p","title":"t","defaultEnabled":null})", "invalid type"},
        {R"({"id":"a","path":"p","title":"t","library":null})", "invalid type"},
        {R"({"id":"a","path":"p","title":"t","category":null})", "invalid type"},
        {R"({"id":"a","path":"p","title":"t","modrinth":{"projectId":"x"}})", "missing field `versionId`"},
        {R"({"id":"a","path":"p","title":"t","title":"u"})", "duplicate field `title`"},
    };
    for (const auto& [text, error] : refused) {
        SCOPED_TRACE(text);
        auto item = read_text(text, pack::read_pack_item);
        ASSERT_FALSE(item.has_value());
        EXPECT_NE(item.error().find(error), std::string::npos) << item.error();
    }

    auto nulls = read_text(R"({"id":"a","path":"p","title":"t","summary":null,"iconUrl":null,"pageUrl":null,)"
                           R"("modrinth":null,"defaultEnabled":false,"unknown":{"x":[1,2]}})",
                           pack::read_pack_item);
    ASSERT_TRUE(nulls.has_value()) << nulls.error();
    EXPECT_FALSE(nulls->default_enabled);
    EXPECT_FALSE(nulls->summary || nulls->modrinth);

    pack::PackItem full{"z", "mods/z.jar", "Z", "s", C::Interface, "https://i.example/i.png", "https://p.example/",
                        pack::ModrinthRef{"P", "V"}, false, {"a", "b"}, true};
    EXPECT_EQ(written(full),
              R"({"id":"z","path":"mods/z.jar","title":"Z","summary":"s","category":"interface","iconUrl":"https://i.example/i.png",)"
              R"("pageUrl":"https://p.example/","modrinth":{"projectId":"P","versionId":"V"},"defaultEnabled":false,"requires":["a","b"],"library":true})");
    EXPECT_EQ(read_text(written(full), pack::read_pack_item).value(), full);
}

TEST(PackManifestReader, ReadsTheFixtureWhole) {
    auto read = manifest::parse_pack_manifest(content_test::test_data("pack-manifest.json"), "packs/official.json");
    ASSERT_TRUE(read.has_value()) << zr_content::to_string(read.error());
    EXPECT_EQ(read->format_version, 1u);
    EXPECT_EQ(read->version_id, "2026.12.1");
    EXPECT_EQ(read->files.size(), 6u);
    EXPECT_EQ(read->files[0].env->server, pack::EnvSupport::Unsupported);
    EXPECT_EQ(read->dependencies.fabric_loader, "0.16.10");
    const auto& extension = read->zorvanta;
    EXPECT_EQ(extension.pack_id, "zorvanta-official");
    EXPECT_EQ(extension.items.size(), 4u);
    EXPECT_TRUE(extension.items[0].library);
    EXPECT_EQ(extension.items[2].requirements, std::vector<std::string>{"fabric-api"});
    EXPECT_EQ(extension.config_policy.default_policy, pack::FilePolicy::PreserveUserChanges);
    ASSERT_EQ(extension.config_policy.rules.size(), 2u);
    EXPECT_EQ(extension.config_policy.rules[0].policy, pack::FilePolicy::IfMissing);
    EXPECT_EQ(extension.optional_groups.at(0).files.size(), 1u);
    EXPECT_EQ(extension.servers.at(0).address, "play.zorvanta.example");
    EXPECT_EQ(extension.recommended_memory_mb, 4096u);
    EXPECT_EQ(extension.min_launcher_version, "1.8.0");
}

TEST(PackManifestReader, AppliesDefaultsAndRefusesBadValues) {
    const std::string head = R"({"formatVersion":1,"versionId":"v","name":"n","dependencies":{"minecraft":"1.21.1"})";
    auto bare = manifest::parse_pack_manifest(head + "}", "m.json");
    ASSERT_TRUE(bare.has_value()) << zr_content::to_string(bare.error());
    EXPECT_EQ(bare->game, "minecraft");
    EXPECT_FALSE(bare->summary);
    EXPECT_TRUE(bare->files.empty());
    EXPECT_EQ(bare->zorvanta, manifest::ZorvantaExtension{});
    EXPECT_EQ(bare->zorvanta.config_policy.default_policy, pack::FilePolicy::Overwrite);

    struct Case {
        std::string tail;
        std::string error;  // empty: reads
    };
    const Case cases[] = {
        {R"(,"zorvanta":{}})", ""},
        {R"(,"zorvanta":{"family":null,"recommendedMemoryMb":null,"minLauncherVersion":null}})", ""},
        {R"(,"zorvanta":{"minLauncherVersion":"1.4.0-beta.1+build.7"}})", ""},
        {R"(,"zorvanta":{"configPolicy":{"default":"Overwrite","rules":[]}}})", ""},
        {R"(,"modrinthOnly":{"x":1},"game":"Minecraft"})", ""},
        {R"(,"zorvanta":null})", "invalid type"},
        {R"(,"zorvanta":{"items":null}})", "invalid type"},
        {R"(,"zorvanta":{"servers":null}})", "invalid type"},
        {R"(,"zorvanta":{"servers":[{"name":"x"}]}})", "missing field `address`"},
        {R"(,"zorvanta":{"optionalGroups":[{"id":"g"}]}})", "missing field `name`"},
        {R"(,"zorvanta":{"configPolicy":null}})", "invalid type"},
        {R"(,"zorvanta":{"configPolicy":{"default":null}}})", "invalid type"},
        {R"(,"zorvanta":{"configPolicy":{"rules":[{"glob":"x"}]}}})", "missing field `policy`"},
        {R"(,"zorvanta":{"minLauncherVersion":"1.4"}})", "semantic version"},
        {R"(,"zorvanta":{"minLauncherVersion":"v1.4.0"}})", "semantic version"},
        {R"(,"zorvanta":{"recommendedMemoryMb":4294967296}})", "invalid"},
        {R"(,"name":"again"})", "duplicate field `name`"},
        {R"(} trailing)", "parse error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        auto read = manifest::parse_pack_manifest(head + c.tail, "packs/a.json");
        if (c.error.empty()) {
            EXPECT_TRUE(read.has_value()) << zr_content::to_string(read.error());
        } else {
            ASSERT_FALSE(read.has_value());
            auto text = zr_content::to_string(read.error());
            EXPECT_EQ(text.rfind("invalid JSON in packs/a.json: ", 0), 0u) << text;
            EXPECT_NE(text.find(c.error), std::string::npos) << text;
        }
    }
    auto no_format = manifest::parse_pack_manifest(R"({"versionId":"v","name":"n","dependencies":{"minecraft":"1"}})", "m");
    ASSERT_FALSE(no_format.has_value());
    EXPECT_EQ(no_format.error().kind, zr_content::ErrorKind::Json);
}

TEST(PackManifestReader, ReadsTheArrayForm) {
    auto read = manifest::parse_pack_manifest(R"([1,"minecraft","v","n",null,[],{"minecraft":"1.20.1"}])", "m");
    ASSERT_TRUE(read.has_value()) << zr_content::to_string(read.error());
    EXPECT_EQ(read->dependencies.minecraft, "1.20.1");
    EXPECT_FALSE(manifest::parse_pack_manifest(R"([1,"minecraft","v","n"])", "m").has_value());
}

TEST(SemanticVersion, FollowsTheGrammar) {
    const std::pair<std::string_view, bool> cases[] = {
        {"1.8.0", true},         {"0.0.0", true},       {"1.4.0-beta.1", true}, {"1.0.0+20130313144700", true},
        {"1.0.0-0.3.7", true},   {"1.4", false},        {"v1.4.0", false},      {"01.4.0", false},
        {"1.4.0-", false},       {"1.4.0-01", false},   {"1.4.0+", false},      {"1.4.0.1", false},
        {"word", false},         {"", false},           {"1..0", false},        {"1.0.0-a..b", false},
    };
    for (const auto& [text, valid] : cases) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(manifest::is_semantic_version(text), valid);
    }
}

TEST(ContentError, ShowsItsTexts) {
    EXPECT_EQ(zr_content::to_string(zr_content::Error::unsupported_schema("root index", 2, 1)),
              "root index uses schema 2; this build understands up to 1");
    EXPECT_EQ(zr_content::to_string(zr_content::Error::unsafe_path("a\"b\\\n", "absolute path")),
              R"(unsafe path "a\"b\\\n": absolute path)");
    EXPECT_EQ(zr_content::to_string(zr_content::Error::invalid("bad sha256 for x")), "invalid data: bad sha256 for x");
    EXPECT_EQ(zr_content::quoted_form(std::string_view("\x01", 1)), R"("\u0001")");
}

}  // namespace

namespace {

// Real Modrinth pack indexes have the manifest's shape without the maker's extension.
TEST(PackManifestReader, ReadsRealModrinthIndexes) {
    const char* fixtures = std::getenv("ZR_FIXTURES_DIR");
    if (!fixtures || !std::filesystem::is_directory(std::filesystem::path(fixtures) / "packs" / "modrinth"))
        GTEST_SKIP() << "the shared fixtures are not here";
    for (std::string name : {"simply-optimized-1.20.4-3.4.modrinth.index.json",
                             "the-client-mods-3.0.0-rc1-quilt.modrinth.index.json"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::filesystem::path(fixtures) / "packs" / "modrinth" / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        auto read = manifest::parse_pack_manifest(text.str(), name);
        ASSERT_TRUE(read.has_value()) << zr_content::to_string(read.error());
        EXPECT_EQ(read->format_version, 1u);
        EXPECT_EQ(read->game, "minecraft");
        EXPECT_FALSE(read->files.empty());
        EXPECT_EQ(read->zorvanta, manifest::ZorvantaExtension{});
        for (const auto& file : read->files) {
            EXPECT_FALSE(file.hashes.sha1.empty()) << file.path;
            EXPECT_FALSE(file.downloads.empty()) << file.path;
        }
        auto problems = zr_content::model::pack_check::check_manifest(*read);
        EXPECT_TRUE(problems.empty()) << zr_content::model::pack_check::to_string(problems.front());
    }
}

}  // namespace

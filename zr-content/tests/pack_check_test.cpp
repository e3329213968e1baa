#include <gtest/gtest.h>

#include <functional>

#include "content_test_support.hpp"
#include "zr_content/model/pack_check.hpp"

namespace {

namespace pack = zr_content::model::pack;
namespace check = zr_content::model::pack_check;
using zr_content::model::manifest::PackManifest;

constexpr std::string_view good_sha1 = "0123456789abcdef0123456789abcdef01234567";

pack::PackFile file_at(std::string path) {
    return pack::PackFile{std::move(path), {std::string(good_sha1), std::nullopt}, std::nullopt,
                          {"https://cdn.example/f.jar"}, 1};
}

pack::PackItem item_on(std::string id, std::string path) {
    pack::PackItem item;
    item.id = std::move(id);
    item.path = std::move(path);
    item.title = "Title";
    return item;
}

PackManifest sound_manifest() {
    PackManifest manifest;
    manifest.format_version = 1;
    manifest.version_id = "v";
    manifest.name = "n";
    manifest.dependencies.minecraft = "1.21.1";
    return manifest;
}

std::vector<std::string> texts_of(const PackManifest& manifest) {
    std::vector<std::string> texts;
    for (const auto& problem : check::check_manifest(manifest)) texts.push_back(check::to_string(problem));
    return texts;
}

TEST(PackManifestCheck, TheFixtureIsSound) {
    auto manifest = zr_content::model::manifest::parse_pack_manifest(content_test::test_data("pack-manifest.json"), "m");
    ASSERT_TRUE(manifest.has_value());
    EXPECT_TRUE(texts_of(*manifest).empty()) << texts_of(*manifest).front();
    EXPECT_TRUE(check::check_pack_manifest(*manifest).has_value());
}

TEST(PackManifestCheck, ListsFileProblemsInOrder) {
    struct Case {
        std::string name;
        std::function<void(PackManifest&)> change;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"unsupported format hides the rest",
         [](PackManifest& m) {
             m.format_version = 2;
             m.game = "Minecraft";
             m.files.push_back(file_at("/abs"));
         },
         {"unsupported pack manifest format 2"}},
        {"game compared exactly", [](PackManifest& m) { m.game = "Minecraft"; }, {"unsupported game \"Minecraft\""}},
        {"case-folded duplicate names the second",
         [](PackManifest& m) {
             m.files.push_back(file_at("mods/A.jar"));
             m.files.push_back(file_at("mods/a.jar"));
         },
         {"duplicate pack path mods/a.jar"}},
        {"unsafe path keeps checking the file",
         [](PackManifest& m) {
             auto file = file_at("mods/../x.jar");
             file.hashes.sha1 = "xyz";
             m.files.push_back(file);
         },
         {"unsafe path \"mods/../x.jar\": relative path component", "bad sha1 for mods/../x.jar"}},
        {"digests",
         [](PackManifest& m) {
             auto spaced = file_at("a");
             spaced.hashes.sha1 = " " + std::string(good_sha1) + "\n";
             m.files.push_back(spaced);
             auto short_sha = file_at("b");
             short_sha.hashes.sha1 = std::string(good_sha1.substr(1));
             m.files.push_back(short_sha);
             auto letter_g = file_at("c");
             letter_g.hashes.sha1 = "g" + std::string(good_sha1.substr(1));
             m.files.push_back(letter_g);
             auto empty_512 = file_at("d");
             empty_512.hashes.sha512 = "";
             m.files.push_back(empty_512);
         },
         {"bad sha1 for b", "bad sha1 for c", "bad sha512 for d"}},
        {"downloads",
         [](PackManifest& m) {
             auto none = file_at("a");
             none.downloads.clear();
             m.files.push_back(none);
             auto ftp = file_at("b");
             ftp.downloads = {"https://ok.example/b", "ftp://x.example/b", "not a url"};
             m.files.push_back(ftp);
             auto http = file_at("c");
             http.downloads = {"http://plain.example/c"};
             m.files.push_back(http);
         },
         {"bad download URLs for a", "bad download URLs for b"}},
        {"a file that is a folder is named once, as written",
         [](PackManifest& m) {
             m.files.push_back(file_at("Config/x"));
             m.files.push_back(file_at("config/x/y.txt"));
             m.files.push_back(file_at("config/x/z.txt"));
         },
         {"Config/x is both a file and a folder"}},
        {"groups and family",
         [](PackManifest& m) {
             m.zorvanta.optional_groups = {{"g", "G", "", {}, false}, {"g", "G", "", {}, false},
                                           {"", "E", "", {}, false},  {"", "E", "", {}, false}};
             m.zorvanta.family = "..";
         },
         {"bad optional group id \"g\"", "bad optional group id \"\"", "bad optional group id \"\"",
          "bad pack family id \"..\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto manifest = sound_manifest();
        c.change(manifest);
        EXPECT_EQ(texts_of(manifest), c.problems);
    }
}

TEST(PackManifestCheck, ListsItemProblems) {
    struct Case {
        std::string name;
        std::function<void(PackManifest&)> change;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"ids, files, titles and addresses",
         [](PackManifest& m) {
             auto server = file_at("mods/server.jar");
             server.env = pack::PackEnv{pack::EnvSupport::Unsupported, pack::EnvSupport::Required};
             m.files = {file_at("mods/a.jar"), server, file_at("mods/c.jar")};
             auto bad = item_on("bad id", "mods/a.jar");
             auto twice = item_on("a", "mods/a.jar");
             auto again = item_on("a", "mods/missing.jar");
             again.title = "   ";
             auto server_item = item_on("s", "mods/server.jar");
             server_item.icon_url = "http://icons.example/s.png";
             server_item.page_url = "https://modrinth.com/mod/s";
             auto page = item_on("c", "mods/c.jar");
             page.page_url = "ftp://x";
             m.zorvanta.items = {bad, twice, again, server_item, page};
         },
         {"bad or duplicate item id \"bad id\"", "two items install mods/a.jar",
          "bad or duplicate item id \"a\"", "item a points at mods/missing.jar, which is not a pack file",
          "item a has no title", "item s installs a server-only file", "item s has a non-HTTPS icon",
          "item c has a non-HTTPS page"}},
        {"a file without env, or server-only on the server side, is fine",
         [](PackManifest& m) {
             auto server_side = file_at("mods/b.jar");
             server_side.env = pack::PackEnv{pack::EnvSupport::Required, pack::EnvSupport::Unsupported};
             m.files = {file_at("mods/a.jar"), server_side};
             m.zorvanta.items = {item_on("a", "mods/a.jar"), item_on("b", "mods/b.jar")};
         },
         {}},
        {"mutual requirement reports one cycle at the first item",
         [](PackManifest& m) {
             m.files = {file_at("mods/a.jar"), file_at("mods/b.jar")};
             auto a = item_on("a", "mods/a.jar");
             a.requirements = {"b"};
             auto b = item_on("b", "mods/b.jar");
             b.requirements = {"a"};
             m.zorvanta.items = {a, b};
         },
         {"item a is part of a requires cycle"}},
        {"self requirement",
         [](PackManifest& m) {
             m.files = {file_at("mods/a.jar")};
             auto a = item_on("a", "mods/a.jar");
             a.requirements = {"a"};
             m.zorvanta.items = {a};
         },
         {"item a is part of a requires cycle"}},
        {"unknown requirement and no cycle",
         [](PackManifest& m) {
             m.files = {file_at("mods/a.jar")};
             auto a = item_on("a", "mods/a.jar");
             a.requirements = {"ghost"};
             m.zorvanta.items = {a};
         },
         {"item a requires the unknown item ghost"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto manifest = sound_manifest();
        c.change(manifest);
        EXPECT_EQ(texts_of(manifest), c.problems);
    }
}

TEST(PackManifestCheck, TurnsTheFirstProblemIntoTheContentError) {
    auto unsupported = sound_manifest();
    unsupported.format_version = 2;
    EXPECT_EQ(zr_content::to_string(check::check_pack_manifest(unsupported).error()),
              "pack manifest uses schema 2; this build understands up to 1");
    auto unsafe = sound_manifest();
    unsafe.files = {file_at("/etc/passwd")};
    auto error = check::check_pack_manifest(unsafe).error();
    EXPECT_EQ(error.kind, zr_content::ErrorKind::UnsafePath);
    EXPECT_EQ(zr_content::to_string(error), "unsafe path \"/etc/passwd\": absolute path");
    auto game = sound_manifest();
    game.game = "Minecraft";
    EXPECT_EQ(zr_content::to_string(check::check_pack_manifest(game).error()), "invalid data: unsupported game \"Minecraft\"");
}

TEST(PackRules, FolderHostingAndIds) {
    using F = check::PackFolder;
    const std::pair<std::string_view, std::optional<F>> folders[] = {
        {"mods/x.jar", F::Mods},        {"resourcepacks/r.zip", F::ResourcePacks}, {"shaderpacks/s.zip", F::ShaderPacks},
        {"Mods/x.jar", std::nullopt},   {"mods/", std::nullopt},                   {"mods", std::nullopt},
        {"mods/sub/x.jar", std::nullopt}, {"datapacks/x.zip", std::nullopt},
    };
    for (const auto& [path, folder] : folders) {
        SCOPED_TRACE(std::string(path));
        EXPECT_EQ(check::pack_folder(path), folder);
    }

    const std::vector<std::string> bases = {"https://content.zorvanta.example/v1/",
                                            "https://raw.example/zorvanta/launcher-content/main/v1/"};
    auto hosted = file_at("mods/a.jar");
    hosted.downloads = {bases[0] + "files/" + std::string(good_sha1)};
    EXPECT_TRUE(check::is_hosted_file(hosted, bases));
    hosted.downloads.push_back(bases[1] + "files/" + std::string(good_sha1));
    EXPECT_TRUE(check::is_hosted_file(hosted, bases));
    hosted.downloads.push_back("https://cdn.modrinth.com/data/x/a.jar");
    EXPECT_FALSE(check::is_hosted_file(hosted, bases));
    auto capitals = file_at("mods/b.jar");
    capitals.hashes.sha1 = "ABCDEF0123456789ABCDEF0123456789ABCDEF01";
    capitals.downloads = {bases[0] + "files/abcdef0123456789abcdef0123456789abcdef01"};
    EXPECT_FALSE(check::is_hosted_file(capitals, bases));
    capitals.downloads.clear();
    EXPECT_FALSE(check::is_hosted_file(capitals, bases));

    const std::pair<std::string, bool> ids[] = {
        {"a", true}, {"Sodium-0.6_x.y", true}, {std::string(64, 'x'), true}, {"", false}, {".", false},
        {"..", false}, {std::string(65, 'x'), false}, {"a b", false}, {"çay", false},
    };
    for (const auto& [id, valid] : ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(check::is_content_id(id), valid);
    }
}

}  // namespace

// The Forge and NeoForge installer's readers and its argument language: the published install
// profiles, the profile reader's edge cases, patterns and data values, prepared processors, the
// loader marker, and the manifest's main class.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include <nlohmann/json.hpp>

#include "support.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/install/install.hpp"
#include "zr_mc/loaders/forge/install.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/stand_in_game.hpp"
#include "zr_testkit/stand_in_server.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace forge = zr_mc::loaders::forge;

fs::path forge_fixtures() { return zr_mc_test::fixtures_dir() / "loader-profiles"; }

std::string error_text(const zr_mc::Error& error) { return zr_mc::to_string(error); }

// A jar that holds only `version.json` with `text`.
forge::EntryReader one_entry(std::string name, std::string text) {
    return [name, text](const std::string& asked) -> std::expected<std::optional<std::string>, zr_mc::Error> {
        if (asked == name) return std::optional<std::string>(text);
        return std::optional<std::string>{};
    };
}

forge::DataMap sample_map() {
    return {{"SIDE", "client"}, {"ROOT", "/data/game"}, {"BRACED", "{ROOT}"}};
}

// Every published profile reads, and every client-side processor of it prepares against the
// run's values: its jar and class path under libraries/, each pattern expanded.
TEST(ForgeInstallProfile, ThePublishedProfilesReadAndTheirClientStepsPrepare) {
    struct Case {
        const char* folder;
        std::size_t client_steps;
        std::size_t outputs;
    };
    const Case cases[] = {{"forge/1.20.1-47.4.10", 6, 2},
                          {"forge/1.12.2-14.23.5.2860", 0, 0},
                          {"neoforge/1.20.1-47.1.12", 6, 2},
                          {"neoforge/21.1.248", 6, 0},
                          {"neoforge/26.2.0.66", 1, 0}};
    const fs::path libraries = "/data/game/libraries";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const auto folder = forge_fixtures() / c.folder;
        auto read = forge::read_install_profile(zr_testkit::read_file(folder / "install_profile.json"),
                                                one_entry("version.json", zr_testkit::read_file(folder / "version.json")));
        ASSERT_TRUE(read) << error_text(read.error());
        const auto* modern = std::get_if<forge::ModernInstall>(&*read);
        ASSERT_NE(modern, nullptr);
        EXPECT_TRUE(modern->version_json.contains("mainClass"));
        EXPECT_FALSE(modern->profile.libraries.empty());
        auto data = forge::parse_data_entries(modern->profile.data, libraries);
        ASSERT_TRUE(data) << error_text(data.error());
        std::map<std::string, fs::path> extracted;
        for (const auto& [key, value] : *data)
            if (const auto* file = std::get_if<forge::InstallerFileValue>(&value))
                extracted[file->name] = "/data/game/cache/loader-install/w" / fs::path(file->name);
        auto map = forge::build_data_map(*data, extracted,
                                         {"/data/game/versions/1.20.1/1.20.1.jar", "1.20.1", modern->profile.minecraft,
                                          "/data/game", "/data/game/libraries/installer.jar", libraries});
        ASSERT_TRUE(map) << error_text(map.error());
        std::size_t steps = 0, outputs = 0;
        for (const auto& processor : modern->profile.processors) {
            if (!forge::runs_on_client(processor)) continue;
            ++steps;
            auto prepared = forge::prepare_processor(processor, *map, libraries);
            ASSERT_TRUE(prepared) << error_text(prepared.error());
            EXPECT_EQ(prepared->classpath.front(), prepared->jar);
            EXPECT_EQ(prepared->jar.string().rfind(libraries.string() + "/", 0), 0u) << prepared->jar;
            for (const auto& arg : prepared->args) EXPECT_EQ(arg.find('{'), std::string::npos) << arg;
            for (const auto& [path, sha1] : prepared->outputs) {
                EXPECT_EQ(path.string().rfind("/data/game/", 0), 0u) << path;
                EXPECT_EQ(sha1.size(), 40u) << sha1;
                ++outputs;
            }
        }
        EXPECT_EQ(steps, c.client_steps);
        EXPECT_EQ(outputs, c.outputs);
    }
}

TEST(ForgeInstallProfile, ShapesAndRefusals) {
    const std::string version = R"({"id":"x"})";
    struct Case {
        std::string profile;
        std::string entry;  // the jar's one member besides the profile
        std::string expect;  // "modern", "legacy" or the error's text
    };
    const std::vector<Case> cases = {
        {"{}", "version.json", "modern"},
        {R"({"install":{"path":"a:b:1","filePath":"u.jar"},"versionInfo":{},"processors":[]})", "", "legacy"},
        {R"({"install":{"path":"a:b:1"},"versionInfo":{}})", "",
         "invalid JSON in install_profile.json `install`: missing field `filePath`"},
        {R"({"install":{"path":"a:b:1","filePath":"u"},"versionInfo":[]})", "", "invalid data: install_profile.json `versionInfo`"},
        {R"({"install":{}})", "other.json", "invalid data: installer has no `version.json`"},
        {R"({"json":null})", "version.json", "modern"},
        {R"({"json":"//data/v.json"})", "data/v.json", "modern"},
        {R"({"json":""})", "version.json", "invalid data: installer has no ``"},
        {R"({"processors":[{"args":[]}]})", "version.json", "invalid JSON in install_profile.json: missing field `jar`"},
        {R"({"processors":[["a:b:1",[],["--x"],{},["server"]]]})", "version.json", "modern"},
        {R"({"processors":[["a:b:1",[],[],{},null,1]]})", "version.json",
         "invalid JSON in install_profile.json: invalid length 6, expected struct Processor with 5 elements"},
        {R"({"libraries":[{"name":"a:b:1"},{"name":7},"junk"]})", "version.json", "modern"},
        {R"({"spec":-1})", "version.json", "invalid JSON in install_profile.json: invalid value for `spec`, expected u32"},
        {R"({"spec":1.5})", "version.json", "invalid JSON in install_profile.json: invalid value for `spec`, expected u32"},
        {R"({"spec":4294967296})", "version.json", "invalid JSON in install_profile.json: invalid value for `spec`, expected u32"},
        {R"({} x)", "version.json", "invalid JSON in install_profile.json"},
        {"[]", "version.json", "modern"},
        {"7", "version.json", "invalid JSON in install_profile.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        auto read = forge::read_install_profile(c.profile, one_entry(c.entry, version));
        if (c.expect == "modern" || c.expect == "legacy") {
            ASSERT_TRUE(read) << error_text(read.error());
            EXPECT_EQ(std::holds_alternative<forge::LegacyProfile>(*read), c.expect == "legacy");
        } else {
            ASSERT_FALSE(read);
            EXPECT_EQ(error_text(read.error()).rfind(c.expect, 0), 0u) << error_text(read.error());
        }
    }
    // A malformed library is dropped, a data entry keeps only its client value, a repeated key
    // keeps its last value.
    auto read = forge::read_install_profile(
        R"({"minecraft":"1.0","minecraft":"1.20.1","libraries":[{"name":"a:b:1"},"junk"],)"
        R"("data":{"A":{"server":"/s"},"B":{"client":"'x'","server":"'y'"}}})",
        one_entry("version.json", version));
    ASSERT_TRUE(read);
    const auto& profile = std::get<forge::ModernInstall>(*read).profile;
    EXPECT_EQ(profile.minecraft, "1.20.1");
    EXPECT_EQ(profile.libraries.size(), 1u);
    EXPECT_EQ(profile.data.at("A").client, std::nullopt);
    EXPECT_EQ(profile.data.at("B").client, "'x'");
}

// The jar itself: its profile, the files it carries under maven/, and a jar without a profile.
TEST(ForgeInstallProfile, AnInstallerJar) {
    zr_testkit::TempDir temp;
    const auto jar = temp.path() / "installer.jar";
    zr_testkit::write_file(jar, zr_mc_test::make_zip({{"install_profile.json", R"({"json":"/v.json"})"},
                                                      {"v.json", R"({"id":"x"})"},
                                                      {"maven/", ""},
                                                      {"maven/net/", ""},
                                                      {"maven/a/b.jar", "b"},
                                                      {"Maven/a.jar", "a"}}));
    auto read = forge::read_installer(jar);
    ASSERT_TRUE(read) << error_text(read.error());
    EXPECT_EQ(read->maven_files, (std::set<std::string>{"a/b.jar"}));
    EXPECT_EQ(std::get<forge::ModernInstall>(read->profile).version_json.at("id"), "x");

    const auto old = temp.path() / "old.jar";
    zr_testkit::write_file(old, zr_mc_test::make_zip({{"a.txt", "x"}}));
    auto refused = forge::read_installer(old);
    ASSERT_FALSE(refused);
    EXPECT_EQ(error_text(refused.error()), "not supported: " + old.string() + " has no install_profile.json (installer too old)");
}

TEST(ForgeInstallArguments, PatternsExpandOrAreRefused) {
    const auto map = sample_map();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{ROOT}/x", "/data/game/x"},
        {"--side={SIDE}", "--side=client"},
        {"'{ROOT}'", "{ROOT}"},
        {R"(a\{b)", "a{b"},
        {"{BRACED}", "{ROOT}"},  // a value is not expanded again
        {"", ""},
        {"}", "}"},
        {"[a:b:c]x", "[a:b:c]x"},
        {"{ROOT", "error: invalid data: installer pattern `{ROOT`: unclosed {"},
        {"'open", "error: invalid data: installer pattern `'open`: unclosed '"},
        {R"(x\)", R"(error: invalid data: installer pattern `x\`: bad escape)"},
        {R"('a\)", R"(error: invalid data: installer pattern `'a\`: bad escape)"},
        {"{NOPE}", "error: invalid data: installer pattern `{NOPE}`: unknown key NOPE"},
    };
    for (const auto& [pattern, expect] : cases) {
        SCOPED_TRACE(pattern);
        auto expanded = forge::expand_pattern(pattern, map);
        if (expect.starts_with("error: ")) {
            ASSERT_FALSE(expanded);
            EXPECT_EQ(error_text(expanded.error()), expect.substr(7));
        } else {
            ASSERT_TRUE(expanded) << error_text(expanded.error());
            EXPECT_EQ(*expanded, expect);
        }
    }
}

TEST(ForgeInstallArguments, DataValuesAndTheRunMap) {
    const fs::path libraries = "/r/libraries";
    auto entries = forge::parse_data_entries(
        {{"ART", {"[g.h:a:1:client@txt]"}},
         {"LIT", {R"('a\{b}')"}},
         {"EMPTY_LIT", {"''"}},
         {"FILE", {"/data/client.lzma"}},
         {"SAME", {"data/client.lzma"}},
         {"SIDE", {"'server'"}},
         {"SERVER_ONLY", {std::nullopt}}},
        libraries);
    ASSERT_TRUE(entries) << error_text(entries.error());
    auto map = forge::build_data_map(*entries, {{"data/client.lzma", "/w/data/client.lzma"}},
                                     {"/r/versions/1/1.jar", "1.20.4", std::nullopt, "/r", "/r/i.jar", libraries});
    ASSERT_TRUE(map) << error_text(map.error());
    EXPECT_EQ(map->at("ART"), "/r/libraries/g/h/a/1/a-1-client.txt");
    EXPECT_EQ(map->at("LIT"), R"(a\{b})");
    EXPECT_EQ(map->at("EMPTY_LIT"), "");
    EXPECT_EQ(map->at("FILE"), "/w/data/client.lzma");
    EXPECT_EQ(map->at("SAME"), "/w/data/client.lzma");
    EXPECT_EQ(map->at("SIDE"), "client");  // the run's own keys win
    EXPECT_EQ(map->at("MINECRAFT_VERSION"), "1.20.4");
    EXPECT_EQ(map->at("LIBRARY_DIR"), "/r/libraries");
    EXPECT_FALSE(map->contains("SERVER_ONLY"));

    const std::vector<std::pair<std::string, std::string>> refused = {
        {"[]", "invalid data: maven coordinate ``"},
        {"['x']", "invalid data: maven coordinate `'x'`"},
        {"[g:a:..]", "invalid data: maven coordinate `g:a:..`"},
        {"///", "invalid data: installer data value `///`"},
        {"", "invalid data: installer data value ``"},
    };
    for (const auto& [value, expect] : refused) {
        SCOPED_TRACE(value);
        auto parsed = forge::parse_data_entries({{"K", {value}}}, libraries);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(error_text(parsed.error()), expect);
    }
    // A name that has no extracted file.
    auto missing = forge::build_data_map({{"F", forge::InstallerFileValue{"data/x"}}}, {}, {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(error_text(missing.error()), "invalid data: installer file `data/x` missing");
}

TEST(ForgeInstallArguments, APreparedProcessor) {
    forge::Processor processor;
    processor.jar = "net.minecraftforge:installertools:1.4.1";
    processor.classpath = {"net.minecraftforge:installertools:1.4.1", "a:b:1", "a:b:1"};
    processor.args = {"--task", "MCP_DATA", "[a:b:1]", "--in=[a:b:1]", "{ROOT}"};
    processor.outputs = {{"[a:b:1:out]", "  ABCDEF0123ABCDEF0123ABCDEF0123ABCDEF0123 "}};
    auto prepared = forge::prepare_processor(processor, sample_map(), "/r/libraries");
    ASSERT_TRUE(prepared) << error_text(prepared.error());
    EXPECT_EQ(prepared->label, "installertools (MCP_DATA)");
    EXPECT_EQ(prepared->classpath, (std::vector<fs::path>{"/r/libraries/net/minecraftforge/installertools/1.4.1/installertools-1.4.1.jar",
                                                          "/r/libraries/a/b/1/b-1.jar"}));
    EXPECT_EQ(prepared->args, (std::vector<std::string>{"--task", "MCP_DATA", "/r/libraries/a/b/1/b-1.jar", "--in=[a:b:1]",
                                                        "/data/game"}));
    ASSERT_EQ(prepared->outputs.size(), 1u);
    EXPECT_EQ(prepared->outputs[0].first, fs::path("/r/libraries/a/b/1/b-1-out.jar"));
    EXPECT_EQ(prepared->outputs[0].second, "abcdef0123abcdef0123abcdef0123abcdef0123");

    const std::vector<std::pair<forge::Processor, std::string>> labels = {
        {{"plain", {}, {}, {}, {}}, "plain"},
        {{"g:a:1", {}, {"x", "--task"}, {}, {}}, "a"},
        {{"g:a:1", {}, {"--task", "ONE", "--task", "TWO"}, {}, {}}, "a (ONE)"},
    };
    for (const auto& [labelled, expect] : labels) EXPECT_EQ(forge::processor_label(labelled), expect);
    forge::Processor server_only{"g:a:1", {}, {}, {}, std::vector<std::string>{"server"}};
    forge::Processor no_sides{"g:a:1", {}, {}, {}, std::vector<std::string>{}};
    EXPECT_FALSE(forge::runs_on_client(server_only));
    EXPECT_FALSE(forge::runs_on_client(no_sides));
    EXPECT_TRUE(forge::runs_on_client(processor));
}

TEST(ForgeInstallMarker, ReadsOnlyAWholeMarker) {
    const std::string file = R"({"path":"libraries/a.jar","sha1":"AB","size":3})";
    const std::vector<std::pair<std::string, bool>> cases = {
        {R"({"format":1,"kind":"neoForge","minecraft":"1.20.4","loader":"20.4.1","files":[)" + file + "]}", true},
        {R"( {"format":2,"kind":"forge","minecraft":"m","loader":"l","files":[],"extra":1} )", true},
        {R"({"format":1,"kind":"forge","minecraft":"m","loader":"l","files":[{"path":"p","sha1":"s","size":1,"x":0}]})", true},
        {"", false},
        {R"({"format":1,"kind":"forge","minecraft":"m","loader":"l","files":[]} x)", false},
        {R"({"format":1,"kind":"forge","minecraft":"m","loader":"l","files":[{"path":"p","sha1":"s"}]})", false},
        {R"({"format":1,"kind":"forge","kind":"forge","minecraft":"m","loader":"l","files":[]})", false},
        {R"({"format":1,"kind":"rift","minecraft":"m","loader":"l","files":[]})", false},
        {R"({"format":-1,"kind":"forge","minecraft":"m","loader":"l","files":[]})", false},
    };
    for (const auto& [text, reads] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(forge::parse_marker(text).has_value(), reads);
    }
    forge::Marker marker{1, zr_mc::loaders::LoaderKind::NeoForge, "1.20.4", "20.4.1", {{"libraries/a.jar", "ab", 3}}};
    const auto text = forge::marker_text(marker);
    EXPECT_EQ(text, R"({
  "format": 1,
  "kind": "neoForge",
  "minecraft": "1.20.4",
  "loader": "20.4.1",
  "files": [
    {
      "path": "libraries/a.jar",
      "sha1": "ab",
      "size": 3
    }
  ]
})");
    auto again = forge::parse_marker(text);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->files[0].path, "libraries/a.jar");
    EXPECT_EQ(again->kind, zr_mc::loaders::LoaderKind::NeoForge);
}

TEST(ForgeInstallMarker, FilesAreCheckedByMode) {
    zr_testkit::TempDir temp;
    const auto root = temp.path();
    zr_testkit::write_file(root / "libraries/a.jar", "abc");
    const std::string abc_sha1 = "A9993E364706816ABA3E25717850C26C9CD0D89D";  // upper case on purpose
    using forge::FileCheck;
    struct Case {
        forge::MarkerFile file;
        bool presence, size, full;
    };
    const std::vector<Case> cases = {
        {{"libraries/a.jar", abc_sha1, 3}, true, true, true},
        {{"libraries/a.jar", abc_sha1, 4}, true, false, false},
        {{"libraries/a.jar", std::string(40, '0'), 3}, true, true, false},
        {{"libraries/missing.jar", abc_sha1, 3}, false, false, false},
        {{"../" + root.filename().string() + "/libraries/a.jar", abc_sha1, 3}, false, false, false},
        {{(root / "libraries/a.jar").string(), abc_sha1, 3}, false, false, false},
    };
    zr_mc_test::Runtime rt;
    auto run = [&](std::vector<forge::MarkerFile> files, FileCheck mode) {
        return rt.run(forge::verify_marker_files(root, std::move(files), mode));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.path);
        EXPECT_EQ(run({c.file}, FileCheck::Presence), c.presence);
        EXPECT_EQ(run({c.file}, FileCheck::Size), c.size);
        EXPECT_EQ(run({c.file}, FileCheck::Full), c.full);
    }
    EXPECT_TRUE(run({}, FileCheck::Full));
    EXPECT_FALSE(run({cases[0].file, cases[3].file}, FileCheck::Presence));
}

TEST(ForgeInstallMarker, RelativePaths) {
    const std::vector<std::pair<fs::path, std::optional<std::string>>> cases = {
        {"/r/libraries/a/b.jar", "libraries/a/b.jar"},
        {"/r", std::nullopt},
        {"/r/", std::nullopt},
        {"/other/x", std::nullopt},
        {"/rr/x", std::nullopt},
        {"/r/a/../b", std::nullopt},
        {"/r/./b", std::nullopt},
    };
    for (const auto& [path, expect] : cases) {
        EXPECT_EQ(forge::relative_slash_path("/r", path), expect) << path;
        EXPECT_EQ(forge::relative_slash_path("/r/", path), expect) << path;
    }
}

TEST(ForgeInstallProcessorJar, MainClassAndOutputTail) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> manifests = {
        {"Manifest-Version: 1.0\nMain-Class: a.B\n", "a.B"},
        {"main-class: a.B\n", "a.B"},
        {"Main-Class: net.example.Very\n LongName\n", "net.example.VeryLongName"},
        {"Main-Class: a.B\r\nX: y\r\n", "a.B"},
        {"Main-Class:    \n", std::nullopt},
        {"Manifest-Version: 1.0\n", std::nullopt},
        {" Main-Class: a.B\n", "a.B"},
    };
    for (const auto& [text, expect] : manifests) EXPECT_EQ(forge::read_main_class(text), expect) << text;

    zr_testkit::TempDir temp;
    zr_testkit::write_file(temp.path() / "bare.jar", zr_mc_test::make_zip({{"a.txt", "x"}}));
    auto bare = forge::processor_main_class(temp.path() / "bare.jar");
    ASSERT_FALSE(bare);
    EXPECT_EQ(error_text(bare.error()), "invalid data: " + (temp.path() / "bare.jar").string() + " has no manifest");
    zr_testkit::write_file(temp.path() / "tool.jar",
                           zr_mc_test::make_zip({{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nMain-Class: t.Tool\r\n"}}));
    EXPECT_EQ(forge::processor_main_class(temp.path() / "tool.jar"), "t.Tool");
    zr_testkit::write_file(temp.path() / "not-a-jar.jar", "plain text");
    auto not_zip = forge::processor_main_class(temp.path() / "not-a-jar.jar");
    ASSERT_FALSE(not_zip);
    EXPECT_EQ(not_zip.error().kind, zr_mc::ErrorKind::Archive);
    auto missing = forge::processor_main_class(temp.path() / "missing.jar");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, zr_mc::ErrorKind::Io);

    std::string thirty;
    for (int i = 1; i <= 30; ++i) thirty += "line " + std::to_string(i) + "\n\n";
    auto tail = forge::output_tail(thirty, "");
    EXPECT_EQ(tail.substr(0, 7), "line 6\n");
    EXPECT_TRUE(tail.ends_with("line 30"));
    EXPECT_EQ(forge::output_tail(" \n\t\n", "out\r\n"), "out");
    EXPECT_EQ(forge::output_tail(std::string(5000, 'x') + "\n", "").size(), 4000u);
    EXPECT_EQ(forge::output_tail(std::string(4000, 'x') + "é", ""), std::string(3999, 'x') + "é");
}

TEST(ForgeInstallCoordinates, InstallerCoordinateAndLabel) {
    using zr_mc::loaders::LoaderKind;
    struct Case {
        forge::LoaderRequest request;
        std::string installer_version;
        std::string path;
    };
    const std::vector<Case> cases = {
        {{"1.20.1", "47.2.0", "1.20.1-forge-47.2.0", LoaderKind::Forge}, "1.20.1-47.2.0",
         "net/minecraftforge/forge/1.20.1-47.2.0/forge-1.20.1-47.2.0-installer.jar"},
        {{"1.20.1", "47.1.106", "1.20.1-neoforge-47.1.106", LoaderKind::NeoForge}, "1.20.1-47.1.106",
         "net/neoforged/forge/1.20.1-47.1.106/forge-1.20.1-47.1.106-installer.jar"},
        {{"1.20.4", "20.4.237", "neoforge-20.4.237", LoaderKind::NeoForge}, "20.4.237",
         "net/neoforged/neoforge/20.4.237/neoforge-20.4.237-installer.jar"},
    };
    for (const auto& c : cases) {
        auto coordinate = forge::installer_coordinate(c.request, c.installer_version);
        ASSERT_TRUE(coordinate);
        EXPECT_EQ(forge::maven_path(*coordinate), c.path);
    }
    EXPECT_EQ(forge::loader_label(cases[0].request), "Forge 47.2.0 for Minecraft 1.20.1");
}

}  // namespace

namespace {

// A data folder with an installed game version whose client jar is in place, and a processor
// jar made of the stand-in game: its arguments are the stand-in's steps ("hang", "exit:3").
struct RunnerFolder {
    zr_testkit::TempDir temp;
    fs::path root = temp.path();
    zr_mc::paths::GamePaths game = zr_mc_test::quick_game_paths(temp.path());
    std::vector<forge::Processor> processors;

    RunnerFolder() {
        const std::string client = "client bytes";
        const nlohmann::json version = {
            {"id", "1.20.4"},
            {"type", "release"},
            {"mainClass", "x.Main"},
            {"downloads", {{"client", {{"url", "http://127.0.0.1:9/client.jar"}, {"sha1", zr_mc_test::sha1_hex(client)}, {"size", client.size()}}}}},
            {"libraries", nlohmann::json::array()},
        };
        zr_testkit::write_file(root / "versions/1.20.4/1.20.4.json", version.dump());
        zr_testkit::write_file(root / "versions/1.20.4/1.20.4.jar", client);
        std::vector<zr_mc_test::ZipEntry> entries = {{"META-INF/MANIFEST.MF", "Main-Class: StandInGame\n"}};
        for (const auto& file : fs::recursive_directory_iterator(zr_testkit::stand_in_game().classes))
            if (file.is_regular_file())
                entries.push_back({fs::relative(file.path(), zr_testkit::stand_in_game().classes).string(),
                                   zr_mc_test::read_text(file.path())});
        zr_testkit::write_file(root / "libraries/g/tool/1/tool-1.jar", zr_mc_test::make_zip(entries));
        zr_testkit::write_file(root / "libraries/installer.jar", zr_mc_test::make_zip({{"data/x.lzma", "x"}}));
    }

    forge::ProcessorRun run(std::vector<std::string> args, std::map<std::string, std::string> outputs = {}) {
        processors = {forge::Processor{"g:tool:1", {}, std::move(args), std::move(outputs), std::nullopt}};
        forge::ProcessorRun run;
        run.root = root;
        run.minecraft = "1.20.4";
        run.id = "neoforge-20.4.1";
        run.installer = root / "libraries/installer.jar";
        run.data = {{"FILE", forge::InstallerFileValue{"data/x.lzma"}}};
        run.processors = {&processors.front()};
        run.total = 1;
        return run;
    }

    zr_mc::install::InstallContext options() const {
        zr_mc::install::InstallContext context;
        context.offline = true;
        context.check = zr_mc::install::CheckLevel::PresenceOnly;
        context.java_setting = {zr_mc::instance::JavaSetting::Custom{zr_testkit::stand_in_game().java.string()}};
        return context;
    }

    bool work_folders_left() const {
        std::error_code error;
        return fs::exists(root / "cache/loader-install", error) && !fs::is_empty(root / "cache/loader-install", error);
    }
};

}  // namespace

TEST(ForgeInstallRunner, StepsFailAreTimedOutOrCancelledAndLeaveNoWorkFolder) {
    RunnerFolder folder;
    zr_mc_test::Runtime rt;
    // A step that ends badly: its standard error is the tail.
    auto failed = rt.run(forge::run_processors(folder.game, folder.options(), folder.run({"exit:3"})));
    ASSERT_FALSE(failed);
    EXPECT_EQ(error_text(failed.error()).rfind("process error: installer step tool failed (exit status: 3):", 0), 0u)
        << error_text(failed.error());
    EXPECT_FALSE(folder.work_folders_left());

    // A step past its time limit is killed.
    auto run = folder.run({"hang"});
    run.time_limit = std::chrono::milliseconds(1500);
    const auto began = std::chrono::steady_clock::now();
    auto timed_out = rt.run(forge::run_processors(folder.game, folder.options(), std::move(run)));
    ASSERT_FALSE(timed_out);
    EXPECT_EQ(error_text(timed_out.error()), "process error: installer step tool did not finish within 0 minutes");
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));
    EXPECT_FALSE(folder.work_folders_left());

    // Cancelling while it runs ends it at once.
    auto options = folder.options();
    std::thread canceller([token = options.cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        token.cancel();
    });
    auto cancelled = rt.run(forge::run_processors(folder.game, options, folder.run({"hang"})));
    canceller.join();
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().kind, zr_mc::ErrorKind::Cancelled);
    EXPECT_FALSE(folder.work_folders_left());
}

TEST(ForgeInstallRunner, ValidOutputsSkipTheStepAndAMissingJarStopsIt) {
    RunnerFolder folder;
    zr_mc_test::Runtime rt;
    zr_testkit::write_file(folder.root / "libraries/out.bin", "made");
    const std::map<std::string, std::string> outputs = {{"{ROOT}/libraries/out.bin", "'" + zr_mc_test::sha1_hex("made") + "'"}};
    // "exit:3" would fail: the step is not run at all.
    auto skipped = rt.run(forge::run_processors(folder.game, folder.options(), folder.run({"exit:3"}, outputs)));
    ASSERT_TRUE(skipped) << error_text(skipped.error());
    EXPECT_EQ(*skipped, std::vector<fs::path>{folder.root / "libraries/out.bin"});

    // A stale output is deleted before the step runs; the step's own jar missing stops it.
    zr_testkit::write_file(folder.root / "libraries/out.bin", "stale");
    fs::remove(folder.root / "libraries/g/tool/1/tool-1.jar");
    auto missing = rt.run(forge::run_processors(folder.game, folder.options(), folder.run({"exit:0"}, outputs)));
    ASSERT_FALSE(missing);
    EXPECT_EQ(error_text(missing.error()),
              (folder.root / "libraries/g/tool/1/tool-1.jar").string() + " (needed by installer step tool) not found");
    EXPECT_FALSE(fs::exists(folder.root / "libraries/out.bin"));
}

// The driver's own decisions before anything is installed, against a loopback stand-in of the
// version manifest, the Forge version list and the loader repositories.
TEST(ForgeInstallDriver, WhichInstallerAndWhyNot) {
    using zr_mc::loaders::LoaderKind;
    zr_testkit::TempDir data;
    zr_testkit::StandInServer server;
    zr_mc_test::Runtime rt;
    auto game = zr_mc_test::quick_game_paths(data.path());
    game.servers.version_manifest = server.url("/manifest.json");
    game.servers.loaders.forge_maven_metadata = server.url("/forge-maven/net/minecraftforge/forge/maven-metadata.xml");
    game.servers.loaders.forge_promotions = server.url("/promotions.json");
    game.servers.loaders.forge_maven = server.url("/forge-maven/");
    game.servers.loaders.neoforge_maven = server.url("/neoforge/releases/");
    server.route("GET", "/manifest.json", zr_testkit::Response::json(R"({"latest":{"release":"1.20.1","snapshot":"1.20.1"},"versions":[]})"));
    server.route("GET", "/forge-maven/net/minecraftforge/forge/maven-metadata.xml",
                 zr_testkit::Response::text("<metadata><versioning><versions><version>1.20.1-47.2.0</version>"
                                            "</versions></versioning></metadata>"));
    // The listed version has neither a published checksum nor an installer.
    const std::string jar = "/forge-maven/net/minecraftforge/forge/1.20.1-47.2.0/forge-1.20.1-47.2.0-installer.jar";
    server.route("GET", jar + ".sha1", zr_testkit::Response::text("no", 404));
    server.route("GET", jar, zr_testkit::Response::text("no", 404));
    // A published checksum the jar does not have.
    const std::string neo = "/neoforge/releases/net/neoforged/neoforge/20.4.9/neoforge-20.4.9-installer.jar";
    server.route("GET", neo + ".sha1", zr_testkit::Response::text(std::string(40, 'b')));
    server.route("GET", neo, zr_testkit::Response::text("not this"));

    struct Case {
        forge::LoaderRequest request;
        bool offline;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"1.20.1", "1.2.3", "1.20.1-forge-1.2.3", LoaderKind::Forge}, false, "Forge 1.2.3 for Minecraft 1.20.1 not found"},
        {{"1.20.1", "47.2.0", "1.20.1-forge-47.2.0", LoaderKind::Forge}, false, "Forge 47.2.0 for Minecraft 1.20.1 not found"},
        {{"1.20.4", "21.1.5", "neoforge-21.1.5", LoaderKind::NeoForge}, false,
         "invalid data: NeoForge 21.1.5 is not made for Minecraft 1.20.4"},
        {{"1.20.4", "20.4.9", "neoforge-20.4.9", LoaderKind::NeoForge}, false, "checksum"},
        {{"1.20.1", "0.16.0", "fabric-loader-0.16.0-1.20.1", LoaderKind::Fabric}, false, "not supported: Fabric has no installer"},
        {{"1.20.1", "47.2.0", "1.20.1-forge-47.2.0", LoaderKind::Forge}, true, "this operation needs an internet connection"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.loader);
        zr_mc::install::InstallContext options;
        options.offline = c.offline;
        auto installed = rt.run(forge::ensure_forge_installed(game, options, c.request));
        ASSERT_FALSE(installed);
        EXPECT_NE(error_text(installed.error()).find(c.error), std::string::npos) << error_text(installed.error());
        EXPECT_FALSE(fs::exists(data.path() / "versions" / c.request.id / "zorvanta-loader.json"));
    }
    // The damaged download was not left as the installer.
    EXPECT_FALSE(fs::exists(data.path() / "libraries/net/neoforged/neoforge/20.4.9/neoforge-20.4.9-installer.jar"));
}

TEST(ForgeLegacyInstaller, ThePlanOfAnOldProfile) {
    zr_mc::GameServers servers;
    servers.libraries = "https://libs.example";
    servers.maven_central = "https://central.example";
    const auto folder = forge_fixtures() / "forge/1.7.10-10.13.4.1614-1.7.10";
    auto read = forge::read_install_profile(zr_testkit::read_file(folder / "install_profile.json"), one_entry("", ""));
    ASSERT_TRUE(read) << error_text(read.error());
    const auto& legacy = std::get<forge::LegacyProfile>(*read);
    auto plan = forge::run_legacy_forge_installer(legacy.install, legacy.version_info, "1.7.10-forge-10.13.4.1614", "1.7.10", servers);
    ASSERT_TRUE(plan) << error_text(plan.error());
    EXPECT_EQ(plan->file_path, "forge-1.7.10-10.13.4.1614-1.7.10-universal.jar");
    EXPECT_EQ(plan->universal_path,
              "net/minecraftforge/forge/1.7.10-10.13.4.1614-1.7.10/forge-1.7.10-10.13.4.1614-1.7.10.jar");
    EXPECT_EQ(plan->forge_index, 0u);
    const auto& libraries = plan->profile.at("libraries");
    EXPECT_EQ(libraries[0].at("downloads"), forge::legacy_artifact_downloads(plan->universal_path));
    EXPECT_FALSE(libraries[0].contains("url"));
    EXPECT_EQ(plan->profile.at("id"), "1.7.10-forge-10.13.4.1614");
    ASSERT_FALSE(plan->checked_libraries.empty());
    for (const auto& checked : plan->checked_libraries) {
        EXPECT_FALSE(libraries[checked.index].contains("checksums"));
        EXPECT_EQ(checked.urls.front().rfind("https://maven.minecraftforge.net/", 0), 0u) << checked.urls.front();
        for (const auto& sum : checked.checksums) EXPECT_EQ(sum.size(), 40u);
    }
    for (const auto& library : libraries) EXPECT_FALSE(library.contains("serverreq"));

    // Small profiles for the rules one at a time.
    const auto info = [](nlohmann::json libraries) {
        return nlohmann::json{{"mainClass", "m"}, {"libraries", std::move(libraries)}};
    };
    forge::LegacyInstall block{"net.minecraftforge:forge:1.0", "/u.jar", std::nullopt};
    auto made = forge::run_legacy_forge_installer(
        block,
        info({{{"name", "a:old:1"}, {"url", "http://files.minecraftforge.net/maven/"}, {"checksums", {"  ABCDEF  ", " "}}},
              {{"name", "a:plain:1"}, {"url", "http://repo.example/m/"}},
              {{"name", "a:blank:1"}, {"url", " "}},
              {{"name", "a:server:1"}, {"clientreq", false}},
              {{"name", "a:only-blank-sums:1"}, {"checksums", {" "}}},
              "not an object"}),
        "1.0-forge-1", "1.0", servers);
    ASSERT_TRUE(made) << error_text(made.error());
    EXPECT_EQ(made->file_path, "u.jar");
    EXPECT_EQ(made->profile.at("jar"), "1.0");
    const auto& list = made->profile.at("libraries");
    ASSERT_EQ(list.size(), 5u);  // the Forge library put first, the server-only one and the non-object dropped
    EXPECT_EQ(list[0].at("name"), "net.minecraftforge:forge:1.0");
    EXPECT_EQ(list[1].at("url"), "https://maven.minecraftforge.net/");
    EXPECT_EQ(list[2].at("url"), "https://repo.example/m/");
    EXPECT_FALSE(list[3].contains("url"));
    ASSERT_EQ(made->checked_libraries.size(), 1u);
    EXPECT_EQ(made->checked_libraries[0].index, 1u);
    EXPECT_EQ(made->checked_libraries[0].checksums, std::vector<std::string>{"abcdef"});

    struct Refusal {
        forge::LegacyInstall block;
        nlohmann::json info;
        std::string error;
    };
    const std::vector<Refusal> refusals = {
        {{"net.minecraftforge:forge:1.0", "u.jar", "1.2"}, info({}), "invalid data: this Forge installer is for Minecraft 1.2, not 1.0"},
        {{"net.minecraftforge:forge:1.0", "///", std::nullopt}, info({}), "invalid data: legacy install profile has no filePath"},
        {{"not a coordinate", "u.jar", std::nullopt}, info({}), "invalid data: maven coordinate `not a coordinate`"},
        {{"net.minecraftforge:forge:1.0", "u.jar", std::nullopt}, nlohmann::json::array(), "invalid data: legacy versionInfo is not an object"},
        {{"net.minecraftforge:forge:1.0", "u.jar", std::nullopt}, nlohmann::json{{"libraries", nlohmann::json::array()}},
         "invalid data: Forge versionInfo has no mainClass"},
    };
    for (const auto& r : refusals) {
        auto refused = forge::run_legacy_forge_installer(r.block, r.info, "1.0-forge-1", "1.0", servers);
        ASSERT_FALSE(refused) << r.error;
        EXPECT_EQ(error_text(refused.error()), r.error);
    }

    // Digests go into downloads.artifact when the library has one, else into the library.
    nlohmann::json version = {{"libraries", {{{"name", "a"}, {"downloads", {{"artifact", {{"path", "p"}}}}}}, {{"name", "b"}}}}};
    forge::set_library_checksum(version, 0, "aa", 1);
    forge::set_library_checksum(version, 1, "bb", 2);
    forge::set_library_checksum(version, 7, "cc", 3);
    EXPECT_EQ(version["libraries"][0]["downloads"]["artifact"]["sha1"], "aa");
    EXPECT_EQ(version["libraries"][1]["size"], 2);
    EXPECT_EQ(version["libraries"].size(), 2u);
}

// An old Forge installer end to end: the universal jar taken out, a library already in place
// with an accepted checksum kept and recorded; one that matches nothing is removed, and without
// a checksum it is not fetched over plain http, so the install fails and writes no marker.
TEST(ForgeLegacyInstaller, TheDriverInstallsAnOldForge) {
    zr_testkit::TempDir data;
    zr_testkit::StandInServer server;
    zr_mc_test::Runtime rt;
    auto game = zr_mc_test::quick_game_paths(data.path());
    game.servers.version_manifest = server.url("/manifest.json");
    game.servers.libraries = server.url("/libs");
    game.servers.maven_central = server.url("/central");
    game.servers.loaders.forge_maven_metadata = server.url("/forge-maven/net/minecraftforge/forge/maven-metadata.xml");
    game.servers.loaders.forge_promotions = server.url("/promotions.json");
    game.servers.loaders.forge_maven = server.url("/forge-maven/");
    server.route("GET", "/manifest.json", zr_testkit::Response::json(R"({"latest":{"release":"1.7.10","snapshot":"1.7.10"},"versions":[]})"));
    server.route("GET", "/forge-maven/net/minecraftforge/forge/maven-metadata.xml",
                 zr_testkit::Response::text("<metadata><versioning><versions><version>1.7.10-10.13.4.1614-1.7.10</version>"
                                            "</versions></versioning></metadata>"));
    const std::string good = "good library";
    auto installer = [&](bool with_bad) {
        nlohmann::json libraries = {{{"name", "net.minecraftforge:forge:1.7.10-10.13.4.1614-1.7.10"}},
                                    {{"name", "g:good:1"}, {"checksums", {zr_mc_test::sha1_hex(good)}}}};
        if (with_bad) libraries.push_back({{"name", "g:bad:1"}, {"checksums", {std::string(40, '0')}}});
        const nlohmann::json profile = {
            {"install", {{"path", "net.minecraftforge:forge:1.7.10-10.13.4.1614-1.7.10"}, {"filePath", "universal.jar"}, {"minecraft", "1.7.10"}}},
            {"versionInfo", {{"id", "x"}, {"mainClass", "net.minecraft.launchwrapper.Launch"}, {"inheritsFrom", "1.7.10"}, {"libraries", libraries}}},
        };
        const auto jar = zr_mc_test::make_zip({{"install_profile.json", profile.dump()}, {"universal.jar", "forge code"}});
        const std::string path = "/forge-maven/net/minecraftforge/forge/1.7.10-10.13.4.1614-1.7.10/forge-1.7.10-10.13.4.1614-1.7.10-installer.jar";
        server.route("GET", path, zr_testkit::Response::file(jar));
        server.route("GET", path + ".sha1", zr_testkit::Response::text(zr_mc_test::sha1_hex(jar)));
    };
    zr_testkit::write_file(data.path() / "libraries/g/good/1/good-1.jar", good);
    zr_testkit::write_file(data.path() / "libraries/g/bad/1/bad-1.jar", "tampered");
    const forge::LoaderRequest request{"1.7.10", "10.13.4.1614", "1.7.10-forge-10.13.4.1614", zr_mc::loaders::LoaderKind::Forge};
    const auto version_folder = data.path() / "versions/1.7.10-forge-10.13.4.1614";

    installer(true);
    auto refused = rt.run(forge::ensure_forge_installed(game, {}, request));
    ASSERT_FALSE(refused);
    EXPECT_FALSE(fs::exists(data.path() / "libraries/g/bad/1/bad-1.jar"));
    EXPECT_FALSE(fs::exists(version_folder / "zorvanta-loader.json"));

    installer(false);
    auto installed = rt.run(forge::ensure_forge_installed(game, {}, request));
    ASSERT_TRUE(installed) << error_text(installed.error());
    EXPECT_EQ(*installed, "1.7.10-forge-10.13.4.1614");
    const auto profile = nlohmann::json::parse(zr_testkit::read_file(version_folder / "1.7.10-forge-10.13.4.1614.json"));
    EXPECT_EQ(profile.at("libraries")[0].at("downloads").at("artifact").at("sha1"), zr_mc_test::sha1_hex("forge code"));
    EXPECT_EQ(profile.at("libraries")[1].at("sha1"), zr_mc_test::sha1_hex(good));
    auto marker = forge::parse_marker(zr_testkit::read_file(version_folder / "zorvanta-loader.json"));
    ASSERT_TRUE(marker);
    ASSERT_EQ(marker->files.size(), 1u);
    EXPECT_EQ(marker->files[0].path,
              "libraries/net/minecraftforge/forge/1.7.10-10.13.4.1614-1.7.10/forge-1.7.10-10.13.4.1614-1.7.10.jar");
}

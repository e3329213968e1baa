#include <zr_mc/game_paths.hpp>
#include <zr_mc/loaders/forge/libraries.hpp>
#include <zr_mc/version/resolve.hpp>
#include <zr_mc/version/rules.hpp>
#include <zr_testkit/log_capture.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zr_mc::version;
using namespace zr_mc::loaders::forge;
using rules::Arch;
using rules::OsKind;
using rules::Platform;

namespace {

model::Library library(const char* json) { return model::library_from_value(nlohmann::json::parse(json)).value(); }
std::vector<model::Rule> rule_list(const char* json) {
    return model::rules_from_value(nlohmann::json::parse(json)).value().value();
}
const Platform linux64{OsKind::Linux, Arch::X86_64, "Linux 6.8.0-45-generic", "6.8.0-45-generic"};
const Platform mac_arm{OsKind::MacOs, Arch::Aarch64, "Darwin 14.0", "14.0"};
const Platform windows10{OsKind::Windows, Arch::X86_64, "Windows 10.0.19045", "10.0.19045"};

model::VersionJson document(const char* json) { return model::read_version_json(nlohmann::json::parse(json)).value(); }

}  // namespace

TEST(PlatformRules, LastApplyingRuleDecides) {
    struct Case {
        const char* rules;
        Platform platform;
        bool allowed;
    };
    const Case cases[] = {
        {R"([{"action":"allow"},{"action":"disallow","os":{"name":"osx"}}])", linux64, true},
        {R"([{"action":"allow"},{"action":"disallow","os":{"name":"osx"}}])", mac_arm, false},
        {R"([{"action":"allow","os":{"name":"osx"}}])", linux64, false},
        {R"([{"action":"disallow"}])", linux64, false},
        {R"([])", linux64, true},
        {R"([{"action":"allow","os":{"name":"linux"}},{"action":"disallow"}])", linux64, false},
        {R"([{"action":"disallow"},{"action":"allow","os":{"name":"linux"}}])", linux64, true},
        {R"([{"action":"allow","os":{"name":"Linux"}}])", linux64, false},
        {R"([{"action":"allow","os":{"name":"macos"}}])", mac_arm, true},
        {R"([{"action":"allow","os":{"arch":"x86"}}])", linux64, false},
        {R"([{"action":"allow","os":{"arch":" AMD64 "}}])", linux64, true},
        {R"([{"action":"allow","os":{"arch":"sparc"}}])", Platform{OsKind::Linux, Arch::Other, "", ""}, false},
        {R"([{"action":"allow","os":{}}])", mac_arm, true},
        {R"([{"action":"allow","os":{"name":"windows","version":"^10\\."}}])", windows10, true},
        {R"([{"action":"allow","os":{"version":"^6\\.8"}}])", linux64, true},
        {R"([{"action":"allow","features":{"has_custom_resolution":true}}])", linux64, false},
        {R"([{"action":"allow","features":{"is_demo_user":false}}])", linux64, true},
        {R"([{"action":"allow","features":{"unknown":true}}])", linux64, false},
        {R"([{"action":"allow","features":{"unknown":false}}])", linux64, true},
        {R"([{"action":"allow","features":{}}])", linux64, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rules);
        EXPECT_EQ(rules::rules_allow(rule_list(c.rules), c.platform, {}), c.allowed);
    }
    rules::RuleFeatures custom;
    custom.has_custom_resolution = true;
    EXPECT_TRUE(rules::rules_allow(rule_list(R"([{"action":"allow","features":{"has_custom_resolution":true}}])"), linux64, custom));
}

TEST(PlatformRules, BadPatternsWarnAndNeverMatch) {
    auto capture = zr_testkit::LogCapture::install("warn");
    for (const char* pattern : {R"x("[")x", R"x("(")x", R"x("(?=6)")x", R"x("(a)\\1")x"}) {
        SCOPED_TRACE(pattern);
        capture->clear();
        auto rules = rule_list((std::string(R"([{"action":"allow","os":{"version":)") + pattern + "}}]").c_str());
        EXPECT_FALSE(rules::rules_allow(rules, linux64, {}));
        EXPECT_TRUE(capture->contains("invalid OS version regex in rule"));
    }
    for (const char* bad : {R"([{"action":"Allow"}])", R"([{"action":null}])", R"([{}])", R"([{"action":"allow","features":{"x":"true"}}])"})
        EXPECT_FALSE(model::rules_from_value(nlohmann::json::parse(bad))) << bad;
}

TEST(MavenCoordinates, PathsAndRefusals) {
    struct Case {
        const char* text;
        const char* path;  // empty: refused
    };
    const Case cases[] = {
        {"g.h:a:v", "g/h/a/v/a-v.jar"},
        {"g:a:v:natives-linux", "g/a/v/a-v-natives-linux.jar"},
        {"g:a:v@zip", "g/a/v/a-v.zip"},
        {"  g:a:v  ", "g/a/v/a-v.jar"},
        {"g:a:v@zip@tgz", "g/a/v@zip/a-v@zip.tgz"},
        {"g:a", ""}, {"g:a:v:c:d", ""}, {"g:a:v:", ""}, {"g..h:a:v", ""}, {".g:a:v", ""},
        {"g:a b:v", ""}, {"g:a:v@", ""}, {"g:a:..", ""}, {"g:a/b:v", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto coordinate = parse_coordinate(c.text);
        if (*c.path == '\0') {
            ASSERT_FALSE(coordinate);
            EXPECT_EQ(zr_mc::to_string(coordinate.error()), std::string("invalid data: maven coordinate `") + c.text + "`");
        } else {
            ASSERT_TRUE(coordinate);
            EXPECT_EQ(maven_path(*coordinate), c.path);
        }
    }
    EXPECT_EQ(maven_url("https://m.example///", parse_coordinate("g:a:v").value()), "https://m.example/g/a/v/a-v.jar");
    EXPECT_EQ(parse_sha1_text("  ABCDEF0123456789abcdef0123456789ABCDEF01  forge.jar"), "abcdef0123456789abcdef0123456789abcdef01");
    EXPECT_FALSE(parse_sha1_text("abcdef0123456789abcdef0123456789abcdef0"));
    auto capture = zr_testkit::LogCapture::install("warn");
    auto read = read_installer_libraries({nlohmann::json::parse(R"({"name":"g:a:1"})"), nlohmann::json(7),
                                          nlohmann::json::parse(R"({"name":"g:b:1"})")});
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].name, "g:b:1");
    EXPECT_TRUE(capture->contains("skipping malformed installer library"));
}

TEST(NativeClassifiers, ChoiceAndFit) {
    auto lwjgl = library(R"({"name":"org.lwjgl:lwjgl-platform:2.9.4","natives":{"linux":"natives-linux-${arch}","osx":"natives-osx","macos":"natives-macos"}})");
    EXPECT_EQ(natives_classifier(lwjgl, linux64), "natives-linux-64");
    EXPECT_EQ(natives_classifier(lwjgl, linux64.with_arch(Arch::X86)), "natives-linux-32");
    EXPECT_EQ(natives_classifier(lwjgl, mac_arm), "natives-macos");
    EXPECT_FALSE(natives_classifier(lwjgl, windows10));
    struct Fit {
        const char* classifier;
        Platform platform;
        bool fits;
    };
    const Fit fits[] = {
        {"natives-macos-arm64", mac_arm, true}, {"natives-linux", linux64, true}, {"natives-linux-x86_64", linux64, true},
        {"natives-linux-riscv", linux64, false}, {"natives-windows", linux64, false}, {"natives-linux-arm64", linux64, false},
    };
    for (const auto& f : fits) EXPECT_EQ(native_classifier_fits(f.platform, f.classifier), f.fits) << f.classifier;
}

TEST(LibraryPlan, DownloadsClassPathAndNatives) {
    zr_mc::GameServers servers;
    servers.libraries = "https://libs.test/";
    servers.maven_central = "https://central.test/maven2";
    resolve::ResolvedVersion version;
    version.id = "v";
    for (const char* json : {
             R"({"name":"com.example:plain:1.0"})",
             R"({"name":"com.example:plain:1.0"})",  // the same jar twice: two downloads, one class path entry
             R"({"name":"com.example:own:1.0","url":"https://own.test/repo/","sha1":" ABC "})",
             R"({"name":"com.example:client-only:1.0","clientreq":false})",
             R"({"name":"com.example:server-less:1.0","serverreq":false})",
             R"({"name":"com.example:mac:1.0","rules":[{"action":"allow","os":{"name":"osx"}}]})",
             R"({"name":"com.example:made:1.0","downloads":{"artifact":{"path":"com/example/made.jar","url":" ","sha1":"AA"}}})",
             R"({"name":"org.lwjgl:lwjgl:3.3.1:natives-linux","downloads":{"artifact":{"path":"org/lwjgl/lwjgl-natives-linux.jar","url":"https://x/n.jar"}}})",
             R"({"name":"org.lwjgl:lwjgl:3.3.1:natives-windows"})",
             R"({"name":"old:platform:1","natives":{"linux":"natives-linux"},"extract":{"exclude":["META-INF/","x/"]},
                 "downloads":{"classifiers":{"natives-linux":{"path":"old/natives.jar","url":"https://x/old.jar","sha1":"BB","size":5}}}})",
             R"({"name":"not a coordinate"})",
         })
        version.libraries.push_back(library(json));
    auto plan = install_libraries("/data", servers, version, linux64);
    ASSERT_TRUE(plan) << zr_mc::to_string(plan.error());
    std::vector<std::string> destinations;
    for (const auto& d : plan->downloads) destinations.push_back(d.path.string());
    EXPECT_EQ(destinations, (std::vector<std::string>{
                                "/data/libraries/com/example/plain/1.0/plain-1.0.jar",
                                "/data/libraries/com/example/plain/1.0/plain-1.0.jar",
                                "/data/libraries/com/example/own/1.0/own-1.0.jar",
                                "/data/libraries/com/example/server-less/1.0/server-less-1.0.jar",
                                "/data/libraries/com/example/made.jar",
                                "/data/libraries/org/lwjgl/lwjgl-natives-linux.jar",
                                "/data/libraries/org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-windows.jar",
                                "/data/libraries/old/natives.jar",
                            }));
    EXPECT_EQ(plan->downloads[0].urls, (std::vector<std::string>{"https://libs.test/com/example/plain/1.0/plain-1.0.jar",
                                                                 "https://central.test/maven2/com/example/plain/1.0/plain-1.0.jar"}));
    EXPECT_EQ(plan->downloads[2].urls.front(), "https://own.test/repo/com/example/own/1.0/own-1.0.jar");
    EXPECT_EQ(plan->downloads[2].expected->hex, "abc");
    EXPECT_TRUE(plan->downloads[4].urls.empty());  // made by an installer, never fetched
    EXPECT_EQ(plan->class_path.size(), 6u);
    ASSERT_EQ(plan->natives.size(), 2u);
    EXPECT_TRUE(plan->natives[0].flat);
    EXPECT_FALSE(plan->natives[1].flat);
    EXPECT_EQ(plan->natives[1].exclude, (std::vector<std::string>{"META-INF/", "x/"}));
    EXPECT_EQ(plan->downloads[7].expected->hex, "bb");

    version.libraries = {library(R"({"name":"g:a:1","downloads":{"artifact":{"path":"../../etc/passwd","url":"https://x/a"}}})")};
    auto refused = install_libraries("/data", servers, version, linux64);
    ASSERT_FALSE(refused);
    EXPECT_EQ(zr_mc::to_string(refused.error()), "invalid data: unsafe relative path `../../etc/passwd`");
}

TEST(InheritanceMerge, FoldsAChain) {
    auto vanilla = document(R"({"id":"1.0","type":"release","mainClass":"net.Main","releaseTime":"2024-01-08T14:37:52+0000",
        "minecraftArguments":"--old","arguments":{"game":["--g"],"jvm":["--j"]},"assetIndex":{"id":"5"},
        "logging":{"client":{"argument":"p"}},"downloads":{"client":{"url":"https://x/c.jar"}},
        "libraries":[{"name":"com.example:lib:1.0"},{"name":"com.example:lib:1.1"},{"name":"org.ow2.asm:asm:9.5"},
                     {"name":"org.lwjgl:lwjgl:3.3.1"},{"name":"other:kept:1"}]})");
    auto loader = document(R"({"id":"loader","inheritsFrom":"1.0","mainClass":" loader.Main ","arguments":{"game":["--lg"],"jvm":["--lj"]},
        "logging":{"client":{"argument":"q"}},
        "libraries":[{"name":"com.example:lib:2.0"},{"name":"com.example:lib:2.1"},{"name":"org.ow2.asm:asm:9.6"},
                     {"name":"org.lwjgl:lwjgl:3.3.1:natives-linux"}]})");
    auto resolved = resolve::merge_chain({loader, vanilla});
    ASSERT_TRUE(resolved) << zr_mc::to_string(resolved.error());
    EXPECT_EQ(resolved->main_class, "loader.Main");
    EXPECT_EQ(resolved->jar, "loader");
    EXPECT_EQ(resolved->client_source, "1.0");
    EXPECT_EQ(resolved->version_type, "release");
    EXPECT_EQ(resolved->release_time->seconds, 1704724672);
    EXPECT_EQ(resolved->logging->client->argument, "q");
    EXPECT_EQ(resolved->minecraft_arguments, "--old");
    std::vector<std::string> names;
    for (const auto& l : resolved->libraries) names.push_back(l.name);
    EXPECT_EQ(names, (std::vector<std::string>{"com.example:lib:2.0", "com.example:lib:2.1", "org.ow2.asm:asm:9.6",
                                               "org.lwjgl:lwjgl:3.3.1:natives-linux", "org.lwjgl:lwjgl:3.3.1", "other:kept:1"}));
    EXPECT_EQ(resolved->arguments.game.size(), 2u);
    EXPECT_EQ(std::get<std::string>(resolved->arguments.jvm[1]), "--lj");

    // A child's text arguments empty the parent's game list; the jvm list stays.
    auto text_child = document(R"({"id":"c","mainClass":"M","minecraftArguments":"--new"})");
    auto merged = resolve::merge_chain({text_child, vanilla}).value();
    EXPECT_TRUE(merged.arguments.game.empty());
    EXPECT_EQ(merged.arguments.jvm.size(), 1u);
    EXPECT_EQ(merged.minecraft_arguments, "--new");

    // A jar naming the parent takes the parent's client; a blank mainClass fails.
    auto jar_child = document(R"({"id":"c","mainClass":"M","jar":" 1.0 "})");
    EXPECT_EQ(resolve::merge_chain({jar_child, vanilla})->jar, "1.0");
    auto blank = document(R"({"id":"c","mainClass":"   "})");
    EXPECT_EQ(zr_mc::to_string(resolve::merge_chain({blank, vanilla}).error()), "invalid data: version c has no mainClass");
    EXPECT_EQ(zr_mc::to_string(resolve::merge_chain({}).error()), "invalid data: empty version chain");
    auto bare = resolve::merge_chain({document(R"({"id":"x","mainClass":"M"})")}).value();
    EXPECT_EQ(bare.version_type, "release");
    EXPECT_FALSE(bare.client);
    EXPECT_EQ(resolve::library_key(library(R"({"name":"com.example:lib"})")), "com.example:lib");
}

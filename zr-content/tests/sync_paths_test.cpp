#include <gtest/gtest.h>

#include <functional>

#include "zr_content/sync/paths.hpp"

namespace {

namespace sync = zr_content::sync;

TEST(RelativePathCheck, NamesTheFirstRuleBroken) {
    const std::pair<std::string, std::string> cases[] = {
        {"mods/sodium.jar", ""},
        {std::string(512, 'a'), ""},
        {"config/.zorvanta/x", ""},
        {"COM10/con_x/ CON", ""},
        {"mods/çay.jar", ""},
        {"", "empty path"},
        {std::string(513, 'a'), "path is too long"},
        {"/etc/passwd", "absolute path"},
        {"mods\\x.jar", "backslash separator"},
        {"C:\\x", "backslash separator"},
        {"C:/games", "drive letter or stream separator"},
        {"mods/x.jar:stream", "drive letter or stream separator"},
        {std::string("mods/a\x01.jar"), "control character"},
        {"mods/a\u0085.jar", "control character"},
        {"./mods/x.jar", "relative path component"},
        {"mods/../x", "relative path component"},
        {"mods//x.jar", "empty path component"},
        {"mods/", "empty path component"},
        {"mods/...", "component ends with a dot or space"},
        {"mods/x.jar ", "component ends with a dot or space"},
        {"mods/a?.jar", "character not allowed on Windows"},
        {"mods/a|b", "character not allowed on Windows"},
        {"CON", "reserved device name"},
        {"mods/nul.txt", "reserved device name"},
        {"Lpt9.log", "reserved device name"},
        {"COM0", "reserved device name"},
        {"conin$", "reserved device name"},
        {"aux .txt", "reserved device name"},
        {".ZORVANTA/pack-state.json", "launcher-owned folder"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        auto checked = sync::check_relative_path(path);
        if (reason.empty()) {
            EXPECT_TRUE(checked.has_value()) << checked.error().text;
        } else {
            ASSERT_FALSE(checked.has_value());
            EXPECT_EQ(checked.error().kind, zr_content::ErrorKind::UnsafePath);
            EXPECT_EQ(checked.error().text, reason);
            EXPECT_EQ(checked.error().what, path);
        }
    }
}

TEST(RelativePathCheck, JoinsAndChecksMirrorPaths) {
    auto joined = sync::join_relative("/games/a", "mods/x.jar");
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(*joined, std::filesystem::path("/games/a/mods/x.jar"));
    EXPECT_FALSE(sync::join_relative("/games/a", "../b").has_value());

    EXPECT_TRUE(sync::check_mirror_path("packs/official-1.21.json").has_value());
    auto accented = sync::check_mirror_path("packs/çay.json");
    ASSERT_FALSE(accented.has_value());
    EXPECT_EQ(accented.error().text, "character not allowed in a mirror path");
    EXPECT_EQ(sync::check_mirror_path("/x").error().text, "absolute path");
}

TEST(MirrorUrls, MirrorsFirstThenOwnAddresses) {
    const std::vector<std::string> mirrors = {"https://content.example/v1/", "https://raw.example/repo/main/v1/"};
    sync::FileRef file;
    file.path = "overlay/zr-overlay-1.0.jar";
    file.urls = {"https://cdn.example/Weird%20Name.jar", "ftp://old.example/x.jar", "http://plain.example/x.jar",
                 "not a url"};
    EXPECT_EQ(sync::mirror_url(file, mirrors),
              (std::vector<std::string>{"https://content.example/v1/overlay/zr-overlay-1.0.jar",
                                        "https://raw.example/repo/main/v1/overlay/zr-overlay-1.0.jar",
                                        "https://cdn.example/Weird%20Name.jar", "http://plain.example/x.jar"}));
    file.path = "../escape.jar";
    file.urls = {"ftp://old.example/x.jar"};
    EXPECT_TRUE(sync::mirror_url(file, mirrors).empty());
    file.path = "x.jar";
    EXPECT_EQ(sync::mirror_url(file, std::vector<std::string>{"https://content.example/v1"}),
              std::vector<std::string>{"https://content.example/x.jar"});
}

TEST(MirrorUrls, FoldsDigests) {
    std::string upper(64, 'A');
    EXPECT_EQ(sync::folded_name(upper + "\n", 64), std::string(64, 'a'));
    EXPECT_FALSE(sync::folded_name(std::string(63, 'a'), 64));
    EXPECT_FALSE(sync::folded_name(std::string(63, 'a') + "g", 64));
}

sync::OverlayJar good_jar(std::string minecraft = "1.21.1") {
    sync::OverlayJar jar;
    jar.minecraft = std::move(minecraft);
    jar.range = ">=1.21 <1.22";
    jar.version = "1.4.0+mc1.21";
    jar.proto = 3;
    jar.file.sha256 = std::string(64, 'b');
    jar.file.sha1 = std::string(40, 'c');
    jar.file.size = 1000;
    jar.file.path = "overlay/zr.jar";
    return jar;
}

TEST(OverlayJars, ChecksAndPicksUsableBuilds) {
    using Fault = sync::OverlayJarFault;
    struct Case {
        std::string name;
        std::function<void(sync::OverlayJar&)> change;
        std::optional<Fault> fault;
    };
    const Case cases[] = {
        {"good", [](sync::OverlayJar&) {}, std::nullopt},
        {"space in minecraft", [](sync::OverlayJar& j) { j.minecraft = "1.21 pre"; }, Fault::Minecraft},
        {"padded range", [](sync::OverlayJar& j) { j.range = " 1.21"; }, Fault::Range},
        {"version before proto", [](sync::OverlayJar& j) { j.version = ".1"; j.proto = 0; }, Fault::Version},
        {"proto", [](sync::OverlayJar& j) { j.proto = 0; }, Fault::Proto},
        {"size 0", [](sync::OverlayJar& j) { j.file.size = 0; }, Fault::File},
        {"size above 32 MiB", [](sync::OverlayJar& j) { j.file.size = 33554433; }, Fault::File},
        {"no sha1", [](sync::OverlayJar& j) { j.file.sha1.reset(); }, Fault::File},
        {"no location", [](sync::OverlayJar& j) { j.file.path = "bad path/ü"; }, Fault::File},
        {"url location", [](sync::OverlayJar& j) { j.file.path.reset(); j.file.urls = {"http://x.example/a.jar"}; },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto jar = good_jar();
        c.change(jar);
        EXPECT_EQ(sync::check_mirror_file(jar), c.fault);
    }

    std::vector<sync::OverlayJar> jars(40, good_jar());
    for (auto& jar : jars) jar.proto = 2;
    jars[32].proto = 3;
    EXPECT_TRUE(sync::usable_overlay_jars(jars, 3).empty());
    std::vector<sync::OverlayJar> twins = {good_jar(), good_jar(), good_jar("1.20.1")};
    twins[1].version = "2.0.0";
    auto usable = sync::usable_overlay_jars(twins, 3);
    ASSERT_EQ(usable.size(), 2u);
    EXPECT_EQ(usable[0], &twins[0]);
    EXPECT_EQ(usable[1], &twins[2]);
}

}  // namespace

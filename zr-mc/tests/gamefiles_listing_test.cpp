// The game folder as an instance's detail page lists it: mods with their descriptions, packs,
// worlds from their level.dat and screenshots, each in its order.
#include "zr_mc/gamefiles/listing.hpp"

#include <sys/stat.h>
#include <map>
#include <utime.h>

#include "support.hpp"

#include <zr_testkit/files.hpp>
#include <zr_testkit/temp_dir.hpp>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using zr_testkit::TempDir;

void set_mtime_seconds(const fs::path& path, std::int64_t seconds) {
    struct utimbuf times {static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
    ASSERT_EQ(::utime(path.c_str(), &times), 0) << path;
}

TEST(GameFolderListing, ModsCarryTheirDescriptionAndSortByTheDescribedName) {
    TempDir game;
    const auto mods = game.path() / "mods";
    const auto jars = zr_mc_test::fixtures_dir() / "mod-metadata" / "jars";
    fs::create_directories(mods);
    fs::copy_file(jars / "fabric-sample.jar", mods / "zz-appleskin.jar.disabled");
    fs::copy_file(jars / "sample-mod.jar", mods / "old.jar");
    const std::string png = "\x89PNG\r\n\x1a\nrest";
    zr_testkit::write_file(mods / "b-quilt.jar",
                           zr_mc_test::make_zip({{"quilt.mod.json",
                                                  R"({"quilt_loader":{"id":"q","version":"${version}","metadata":)"
                                                  R"({"name":"Quilted","description":"d","contributors":{"Ayşe":"Owner"},)"
                                                  R"("icon":{"16":"small.png","128":"big.png"}}}})"},
                                                 {"small.png", "small"},
                                                 {"big.png", png}}));
    zr_testkit::write_file(mods / "Broken.zip", "not a zip");
    zr_testkit::write_file(mods / "notes.txt", "");

    auto listed = zr_mc::gamefiles::fsops::list_mod_files(mods);
    ASSERT_TRUE(listed) << zr_mc::to_string(listed.error());
    std::vector<std::string> names;
    for (const auto& mod : *listed) names.push_back(mod.file_name);
    // AppleSkin, Broken (file name), Quilted, then the mcmod.info name of old.jar.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "zz-appleskin.jar.disabled");
    EXPECT_EQ(names[1], "Broken.zip");
    EXPECT_EQ(names[2], "b-quilt.jar");

    const auto& apple = (*listed)[0];
    EXPECT_FALSE(apple.enabled);
    ASSERT_TRUE(apple.metadata);
    EXPECT_EQ(apple.metadata->name, "AppleSkin");
    EXPECT_EQ(apple.metadata->version, "1.0.8");
    EXPECT_EQ(apple.metadata->authors, std::vector<std::string>{"squeek502"});
    EXPECT_EQ(apple.metadata->icon, std::nullopt) << "the named icon is not in the jar";
    EXPECT_FALSE((*listed)[1].metadata);

    const auto& quilt = (*listed)[2];
    ASSERT_TRUE(quilt.metadata);
    EXPECT_EQ(quilt.metadata->version, "${version}");
    EXPECT_EQ(quilt.metadata->authors, std::vector<std::string>{"Ayşe"});
    ASSERT_TRUE(quilt.metadata->icon) << "the largest icon is taken";
    EXPECT_EQ(std::string(quilt.metadata->icon->begin(), quilt.metadata->icon->end()), png);

    auto missing = zr_mc::gamefiles::fsops::list_mod_files(game.path() / "nothing");
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->empty());
}

TEST(GameFolderListing, PacksReadTheirDescriptionAndPicture) {
    TempDir game;
    const auto packs = game.path() / "resourcepacks";
    zr_testkit::write_file(packs / "Zip Pack.zip",
                           zr_mc_test::make_zip({{"pack.mcmeta", R"({"pack":{"pack_format":15,"description":)"
                                                                 R"([{"text":"Keskin "},{"text":"doku","extra":["lar"]}]}})"},
                                                 {"pack.png", "picture"}}));
    zr_testkit::write_file(packs / "folder" / "pack.mcmeta", R"({"pack":{"description":"Klasör"}})");
    zr_testkit::write_file(packs / "folder" / "assets" / "a.txt", "12345");
    zr_testkit::write_file(packs / "old.zip.disabled", "not a zip");
    zr_testkit::write_file(packs / "readme.txt", "");

    auto listed = zr_mc::gamefiles::packs::list_datapacks(packs);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 3u);
    std::map<std::string, zr_mc::gamefiles::packs::DataPack> by_name;
    for (auto& pack : *listed) by_name[pack.file_name] = pack;
    EXPECT_EQ(by_name["Zip Pack.zip"].description, "Keskin dokular");
    EXPECT_EQ(by_name["Zip Pack.zip"].icon, (std::vector<std::uint8_t>{'p', 'i', 'c', 't', 'u', 'r', 'e'}));
    EXPECT_EQ(by_name["folder"].description, "Klasör");
    EXPECT_EQ(by_name["folder"].size, 5u + std::string(R"({"pack":{"description":"Klasör"}})").size());
    EXPECT_EQ(by_name["old.zip.disabled"].description, std::nullopt);

    zr_testkit::write_file(game.path() / "shaderpacks" / "b.zip", "1");
    zr_testkit::write_file(game.path() / "shaderpacks" / "A.zip", "22");
    auto shaders = zr_mc::gamefiles::packs::list_shader_packs(game.path());
    ASSERT_TRUE(shaders);
    ASSERT_EQ(shaders->size(), 2u);
    EXPECT_EQ((*shaders)[0].file_name, "A.zip");
    EXPECT_EQ((*shaders)[0].size, 2u);
}

TEST(GameFolderListing, WorldsComeFromLevelDatNewestFirst) {
    TempDir game;
    const auto saves = game.path() / "saves";
    const auto fixtures = zr_mc_test::fixtures_dir() / "nbt";
    struct Case {
        const char* fixture;
        const char* folder;
    };
    for (const Case& c : {Case{"level.dat-1.8-era-SandboxR2", "sandbox"}, Case{"level.dat-26.1.1-fabric", "fabric"},
                          Case{"level.dat-1.12-era-sponge", "sponge"}}) {
        fs::create_directories(saves / c.folder);
        fs::copy_file(fixtures / c.fixture, saves / c.folder / "level.dat");
    }
    zr_testkit::write_file(saves / "fabric" / "icon.png", "icon");
    zr_testkit::write_file(saves / "broken" / "level.dat", "not nbt");
    fs::create_directories(saves / "no-level");

    auto listed = zr_mc::gamefiles::worlds::list_worlds(game.path());
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 4u);
    EXPECT_EQ((*listed)[0].folder, "fabric");
    EXPECT_EQ((*listed)[0].name, "Fabric");
    EXPECT_EQ((*listed)[0].game_mode, "creative");
    EXPECT_EQ((*listed)[0].last_played_ms, 1775645316399);
    EXPECT_TRUE((*listed)[0].icon);
    EXPECT_GT((*listed)[0].size, 0u);
    EXPECT_EQ((*listed)[1].name, "Multi 5");
    EXPECT_EQ((*listed)[1].game_mode, "survival");
    EXPECT_EQ((*listed)[2].name, "SandboxR2");
    // A level.dat that does not read lists under the folder's name, after the played worlds.
    EXPECT_EQ((*listed)[3].name, "broken");
    EXPECT_EQ((*listed)[3].game_mode, "unknown");
    EXPECT_EQ((*listed)[3].last_played_ms, std::nullopt);
}

TEST(GameFolderListing, ScreenshotsNewestFirstThenByNameDescending) {
    TempDir game;
    const auto shots = game.path() / "screenshots";
    for (const char* name : {"a.png", "b.png", "c.jpg", "d.txt"}) zr_testkit::write_file(shots / name, "x");
    set_mtime_seconds(shots / "a.png", 2000);
    set_mtime_seconds(shots / "b.png", 1000);
    set_mtime_seconds(shots / "c.jpg", 2000);
    auto listed = zr_mc::gamefiles::screenshots::list_screenshots(game.path());
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 3u);
    EXPECT_EQ((*listed)[0].file_name, "c.jpg");
    EXPECT_EQ((*listed)[1].file_name, "a.png");
    EXPECT_EQ((*listed)[2].file_name, "b.png");
    EXPECT_EQ((*listed)[2].time_ms, 1'000'000);
}

}  // namespace

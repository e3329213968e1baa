// Dropped files: what each one is from its ZIP layout, and copying them in without replacing
// anything that is there.
#include "zr_mc/gamefiles/detect.hpp"

#include "support.hpp"

#include <zr_testkit/files.hpp>
#include <zr_testkit/temp_dir.hpp>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
namespace detect = zr_mc::gamefiles::detect;
using detect::DroppedKind;
using zr_mc_test::ZipEntry;

TEST(DroppedFiles, KindComesFromTheLayoutFirstAndTheEndingLast) {
    zr_testkit::TempDir folder;
    const std::string cf_manifest = R"({"manifestType":"minecraftModpack","minecraft":{"version":"1.20.1",)"
                                    R"("modLoaders":[{"id":"forge-47.2.0","primary":true}]},"files":[]})";
    struct Case {
        std::string file;
        std::vector<ZipEntry> entries;
        DroppedKind kind;
    };
    const Case cases[] = {
        {"fabric.jar", {{"fabric.mod.json", "{}"}, {"a/B.class", "x"}}, DroppedKind::Mod},
        {"renamed.zip", {{"fabric.mod.json", "{}"}}, DroppedKind::Mod},
        {"nested.jar", {{"inner/fabric.mod.json", "{}"}}, DroppedKind::Unknown},
        {"forge.jar", {{"META-INF/mods.toml", ""}}, DroppedKind::Mod},
        {"textures.zip", {{"pack.mcmeta", "{}"}, {"assets/minecraft/x.png", "p"}}, DroppedKind::ResourcePack},
        {"datapack.zip", {{"pack.mcmeta", "{}"}, {"data/ns/x.json", "{}"}}, DroppedKind::Unknown},
        {"bare.zip", {{"pack.mcmeta", "{}"}}, DroppedKind::ResourcePack},
        {"pack.jar", {{"pack.mcmeta", "{}"}, {"assets/a", "a"}}, DroppedKind::ResourcePack},
        {"bsl.zip", {{"shaders/final.fsh", "x"}}, DroppedKind::ShaderPack},
        {"wrapped.zip", {{"BSL/shaders/final.fsh", "x"}, {"BSL/readme.txt", "r"}}, DroppedKind::ShaderPack},
        {"two.zip", {{"A/shaders/final.fsh", "x"}, {"B/readme.txt", "r"}}, DroppedKind::Unknown},
        // names stored with backslashes or "./", and macOS extras, are judged as cleaned up
        {"windows.zip", {{".\\shaders\\final.fsh", "x"}}, DroppedKind::ShaderPack},
        {"mac.zip", {{"BSL/shaders/a.fsh", "x"}, {"__MACOSX/BSL/._a.fsh", "m"}}, DroppedKind::ShaderPack},
        {"forge-installer.jar", {{"install_profile.json", "{}"}, {"a/B.class", "x"}}, DroppedKind::Unknown},
        {"client.jar", {{"net/minecraft/client/main/Main.class", "x"}}, DroppedKind::Unknown},
        {"classes.JAR", {{"com/x/Mod.class", "x"}}, DroppedKind::Mod},
        {"old.litemod", {{"com/x/Mod.class", "x"}}, DroppedKind::Mod},
        {"noclasses.jar", {{"readme.txt", "x"}}, DroppedKind::Unknown},
        {"classes.tar.gz", {{"com/x/Mod.class", "x"}}, DroppedKind::Unknown},
        {"jar", {{"com/x/Mod.class", "x"}}, DroppedKind::Unknown},
        {"pack.mrpack", {{"modrinth.index.json", "{}"}, {"overrides/mods/a.jar", "j"}}, DroppedKind::Modpack},
        {"prism.zip", {{"Pack/instance.cfg", ""}, {"Pack/mmc-pack.json", "{}"}}, DroppedKind::Modpack},
        {"curse.zip", {{"manifest.json", cf_manifest}, {"overrides/mods/a.jar", "j"}}, DroppedKind::Modpack},
        // another tool's manifest.json is no pack
        {"other.zip", {{"manifest.json", R"({"name":"x"})"}}, DroppedKind::Unknown},
        {"index-in-folder.zip", {{"pack/modrinth.index.json", "{}"}}, DroppedKind::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto path = folder.path() / c.file;
        zr_testkit::write_file(path, zr_mc_test::make_zip(c.entries));
        const auto file = detect::classify_dropped_file(path.string());
        EXPECT_EQ(file.kind, c.kind);
        EXPECT_EQ(file.name, c.file);
        EXPECT_EQ(file.path, path.string());
    }
}

TEST(DroppedFiles, RealPacksAreModpacks) {
    const auto curseforge = zr_mc_test::fixtures_dir() / "packs" / "curseforge";
    EXPECT_EQ(detect::classify_dropped_file((curseforge / "rlcraft-2.8.1-trimmed-modpack.zip").string()).kind,
              DroppedKind::Modpack);
    // a real Fabric pack's manifest at the root of an archive
    zr_testkit::TempDir folder;
    const auto zip = folder.path() / "the-client-mods.zip";
    zr_testkit::write_file(zip, zr_mc_test::make_zip({{"manifest.json", zr_mc_test::read_text(curseforge / "the-client-mods-2.0.1-fabric.manifest.json")},
                                                       {"overrides/config/a.txt", "a"}}));
    EXPECT_EQ(detect::classify_dropped_file(zip.string()).kind, DroppedKind::Modpack);
    const auto jar = zr_mc_test::fixtures_dir() / "mod-metadata" / "jars" / "fabric-sample-2.jar";
    EXPECT_EQ(detect::classify_dropped_file(jar.string()).kind, DroppedKind::Mod);
}

TEST(DroppedFiles, AnythingUnreadableIsUnknownWithItsNameKept) {
    zr_testkit::TempDir folder;
    zr_testkit::write_file(folder.path() / "notes.jar", "not a zip");
    fs::create_directories(folder.path() / "mods.jar");
    zr_testkit::write_file(folder.path() / "real.jar", zr_mc_test::make_zip({{"fabric.mod.json", "{}"}}));
    fs::create_symlink(folder.path() / "real.jar", folder.path() / "link.jar");
    const auto root = folder.path().string();
    const auto files = detect::classify_dropped_files(
        {root + "/notes.jar", root + "/mods.jar", root + "/missing.jar", "  ", "", root + "/link.jar", root + "/x/..", "/"});
    ASSERT_EQ(files.size(), 6u);  // the blank paths are left out
    const std::vector<std::pair<std::string, DroppedKind>> expected{
        {"notes.jar", DroppedKind::Unknown}, {"mods.jar", DroppedKind::Unknown}, {"missing.jar", DroppedKind::Unknown},
        {"link.jar", DroppedKind::Mod},      {"", DroppedKind::Unknown},         {"", DroppedKind::Unknown}};
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].name, expected[i].first) << i;
        EXPECT_EQ(files[i].kind, expected[i].second) << i;
    }
    std::vector<std::string> many(70, root + "/notes.jar");
    EXPECT_EQ(detect::classify_dropped_files(many).size(), 64u);
}

TEST(DroppedFiles, CopiesGetTheirKindsEndingAndNeverReplace) {
    EXPECT_EQ(detect::dropped_file_name("MyMod.JAR", DroppedKind::Mod), "MyMod.JAR");
    EXPECT_EQ(detect::dropped_file_name("mymod", DroppedKind::Mod), "mymod.jar");
    EXPECT_EQ(detect::dropped_file_name("Shaders.ZIP", DroppedKind::ShaderPack), "Shaders.ZIP");
    EXPECT_EQ(detect::dropped_file_name("pack.jar", DroppedKind::ResourcePack), "pack.jar.zip");

    zr_testkit::TempDir home;
    const auto game = home.path() / "minecraft";
    zr_testkit::write_file(home.path() / "sodium", "new mod");
    zr_testkit::write_file(home.path() / "Doku.zip", "pack");
    zr_testkit::write_file(game / "mods" / "sodium.jar", "the player's own");
    const detect::DroppedFile mod{(home.path() / "sodium").string(), "sodium", DroppedKind::Mod};
    const detect::DroppedFile pack{(home.path() / "Doku.zip").string(), "Doku.zip", DroppedKind::ResourcePack};

    EXPECT_EQ(detect::copy_dropped_file(game, mod).outcome, detect::CopyOutcome::Existing);
    EXPECT_EQ(zr_testkit::read_file(game / "mods" / "sodium.jar"), "the player's own");
    const auto added = detect::copy_dropped_file(game, pack);
    EXPECT_EQ(added.outcome, detect::CopyOutcome::Added);
    EXPECT_EQ(added.to, game / "resourcepacks" / "Doku.zip");
    EXPECT_EQ(zr_testkit::read_file(added.to), "pack");

    const detect::DroppedFile gone{(home.path() / "gone.zip").string(), "gone.zip", DroppedKind::ShaderPack};
    const auto failed = detect::copy_dropped_file(game, gone);
    EXPECT_EQ(failed.outcome, detect::CopyOutcome::Failed);
    EXPECT_FALSE(failed.error.empty());
    EXPECT_FALSE(fs::exists(game / "shaderpacks" / "gone.zip"));
}

}  // namespace

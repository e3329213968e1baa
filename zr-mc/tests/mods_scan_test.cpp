// The mods folder scan: which files are jars, what their descriptions declare, and the two
// questions asked of it (the account switcher's version, whether the shader mod is there).
#include "zr_mc/instance/ias.hpp"
#include "zr_mc/instance/packs.hpp"
#include "zr_mc/mods/scan.hpp"

#include "support.hpp"

#include <zr_testkit/files.hpp>
#include <zr_testkit/temp_dir.hpp>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace zr_mc::mods::scan;
using zr_testkit::TempDir;

fs::path jars() { return zr_mc_test::fixtures_dir() / "mod-metadata" / "jars"; }

void write_jar(const fs::path& path, const std::vector<zr_mc_test::ZipEntry>& entries) {
    zr_testkit::write_file(path, zr_mc_test::make_zip(entries));
}

TEST(ModScan, ListsOnlyJarsInTheirLowerCasedOrder) {
    TempDir folder;
    for (const char* name : {"b.jar", "a.jar", "A.jar", "b.JAR", "c.jar.DISABLED", "d.zip", "e.litemod", ".f.jar",
                             "g.jar.bak"})
        zr_testkit::write_file(folder.path() / name, "");
    fs::create_directories(folder.path() / "h.jar");
    fs::create_symlink(folder.path() / "gone.jar", folder.path() / "broken.jar");
    auto scan = scan_mods_folder(folder.path());
    std::vector<std::pair<std::string, bool>> listed;
    for (const auto& file : scan.mods) listed.emplace_back(file.file_name, file.enabled);
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, bool>>{
                          {"A.jar", true}, {"a.jar", true}, {"b.JAR", true}, {"b.jar", true}, {"c.jar.DISABLED", false}}));
    EXPECT_TRUE(scan.mods[0].jar->problem.has_value()) << "an empty file is no archive";
    EXPECT_TRUE(scan_mods_folder(folder.path() / "missing").mods.empty());
    EXPECT_EQ(strip_disabled_suffix("a.JAR.Disabled"), "a.JAR");
    EXPECT_EQ(strip_disabled_suffix(".disabled"), "");
}

TEST(ModScan, ReadsTheDescriptionsOfRealJarsAndFiles) {
    struct Case {
        fs::path jar;
        std::string id;
        std::optional<std::string> version;
    };
    const Case cases[] = {
        {jars() / "fabric-sample.jar", "appleskin", "1.0.8"},
        // "${file.jarVersion}" is the jar manifest's Implementation-Version.
        {jars() / "sample-mod-1.13.jar", "jei", "6.0.0.26"},
        {jars() / "sample-mod.jar", "soundfilters", "0.8_for_1,8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jar.filename().string());
        auto jar = read_mod_jar_file(c.jar);
        ASSERT_FALSE(jar.problem.has_value()) << *jar.problem;
        ASSERT_FALSE(jar.mods.empty());
        EXPECT_EQ(jar.mods[0].id, c.id);
        EXPECT_EQ(jar.mods[0].version, c.version);
    }
    EXPECT_TRUE(read_mod_jar_file(jars() / "dummy-mod.jar").mods.empty());

    auto metadata = zr_mc_test::fixtures_dir() / "mod-metadata";
    auto neoforge = read_descriptions(DescriptionFormat::NeoForgeModsToml,
                                      zr_mc_test::read_text(metadata / "neoforge" / "terralith_restoned-1.3.1.neoforge.mods.toml"));
    ASSERT_EQ(neoforge.size(), 1u) << "dependency tables declare no mod";
    EXPECT_EQ(neoforge[0].version, "1.3.1");
    auto quilt = read_descriptions(DescriptionFormat::QuiltModJson,
                                   R"({"quilt_loader":{"id":"q","version":"2","provides":["a",{"id":"b","version":"1"}]}})");
    ASSERT_EQ(quilt.size(), 1u);
    EXPECT_EQ(quilt[0].provides, (std::vector<std::string>{"a", "b"}));
    // Hand-written descriptions may hold comments; a text that does not parse declares nothing.
    EXPECT_EQ(read_descriptions(DescriptionFormat::FabricModJson, "{/* x */ \"id\": \"iris\"}").size(), 1u);
    EXPECT_TRUE(read_descriptions(DescriptionFormat::FabricModJson, "{\"id\": ").empty());
    EXPECT_TRUE(read_descriptions(DescriptionFormat::McmodInfo, "[{\"name\": \"no id\"}]").empty());
}

TEST(ModScan, AccountSwitcherVersionAndShaderModComeFromReadJarsOnly) {
    TempDir game;
    auto mods = game.path() / "mods";
    write_jar(mods / "b-ias.jar", {{"fabric.mod.json", R"({"id":"ias","version":"9.0.1"})"}});
    write_jar(mods / "a-ias.jar", {{"META-INF/mods.toml", "[[mods]]\nmodId=\"ias\"\n"}});
    zr_testkit::write_file(mods / "0-broken.jar", "not a zip");
    write_jar(mods / "oculus.jar", {{"fabric.mod.json", R"({"id":"oculus","provides":["iris"]})"}});
    auto scan = scan_mods_folder(mods);
    EXPECT_EQ(zr_mc::instance::ias::installed_ias_version(scan), "") << "the first in scan order, without a version";
    fs::remove(mods / "a-ias.jar");
    EXPECT_EQ(zr_mc::instance::ias::installed_ias_version(scan_mods_folder(mods)), "9.0.1");
    EXPECT_TRUE(zr_mc::instance::shaders::iris_in_mods_folder(mods));
    fs::remove(mods / "oculus.jar");
    EXPECT_FALSE(zr_mc::instance::shaders::iris_in_mods_folder(mods));
    EXPECT_EQ(zr_mc::instance::ias::installed_ias_version(scan_mods_folder(game.path() / "none")), std::nullopt);
}

}  // namespace

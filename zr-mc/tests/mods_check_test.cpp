// The mod check before a start: broken jars and mods installed twice, with the copy kept.
#include "zr_mc/mods/check.hpp"

#include <gtest/gtest.h>

namespace {

namespace mc_check = zr_mc::mods::check;
namespace mc_scan = zr_mc::mods::scan;
using zr_mc::loaders::LoaderKind;

struct FileSpec {
    std::string name;
    std::vector<mc_scan::ModDescription> mods;
    std::uint64_t size = 100;
    bool enabled = true;
    bool broken = false;
    std::optional<std::int64_t> modified_ms = std::nullopt;
};

mc_scan::ModDescription mod(std::string id, std::optional<std::string> version, std::vector<std::string> provides = {}) {
    mc_scan::ModDescription d;
    d.id = std::move(id);
    d.version = std::move(version);
    d.provides = std::move(provides);
    return d;
}

mc_scan::ModFolderScan folder(const std::vector<FileSpec>& files) {
    mc_scan::ModFolderScan out;
    for (const auto& f : files) {
        auto jar = std::make_shared<mc_scan::ModJar>();
        jar->mods = f.mods;
        if (f.broken) jar->problem = "not a zip";
        out.mods.push_back(mc_scan::ScannedModFile{f.modified_ms, f.name, f.name, jar, f.size, f.enabled});
    }
    return out;
}

TEST(ModCheck, DuplicatesAreBlockingOnlyWhenFabricCopiesDiffer) {
    struct Case {
        const char* what;
        LoaderKind loader;
        std::vector<FileSpec> files;
        mc_check::Severity severity;
        std::string kept;
        std::vector<std::string> off;
    };
    const Case cases[] = {
        {"alike copies", LoaderKind::Fabric,
         {{"sodium-b.jar", {mod("sodium", "0.5.3")}}, {"sodium.jar", {mod("sodium", "0.5.3")}}},
         mc_check::Severity::Warning, "sodium.jar", {"sodium-b.jar"}},
        {"versions differ: the newer stays", LoaderKind::Fabric,
         {{"sodium-0.5.10.jar", {mod("sodium", "0.5.10")}}, {"sodium-0.5.9.jar", {mod("sodium", "0.5.9")}}},
         mc_check::Severity::Blocking, "sodium-0.5.10.jar", {"sodium-0.5.9.jar"}},
        {"sizes differ", LoaderKind::Quilt,
         {{"a.jar", {mod("x", "1")}, 10}, {"b.jar", {mod("x", "1")}, 20, true, false, 5}},
         mc_check::Severity::Blocking, "b.jar", {"a.jar"}},
        {"forge only warns", LoaderKind::Forge,
         {{"a.jar", {mod("jei", "1.0")}}, {"b.jar", {mod("jei", "2.0")}}}, mc_check::Severity::Warning, "b.jar", {"a.jar"}},
        {"a provided id only warns", LoaderKind::Fabric,
         {{"a.jar", {mod("fastpackload", "1.0")}}, {"b.jar", {mod("other", "0.1", {"fastpackload"})}}},
         mc_check::Severity::Warning, "a.jar", {"b.jar"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = mc_check::check_mods(folder(c.files), c.loader);
        ASSERT_EQ(result.issues.size(), 1u);
        const auto& issue = result.issues[0];
        EXPECT_EQ(issue.kind, mc_check::IssueKind::Duplicate);
        EXPECT_EQ(issue.severity, c.severity);
        EXPECT_EQ(issue.keep_file, c.kept);
        EXPECT_EQ(issue.disable_files, c.off);
    }
}

TEST(ModCheck, SwitchedOffFilesVanillaAndSharedIdsAreNotCountedTwice) {
    // Two mods sharing two ids make one issue, filed under the smaller id.
    auto shared = folder({{"a.jar", {mod("beta", "1", {"alpha"})}}, {"b.jar", {mod("alpha", "1", {"beta"})}},
                          {"c.jar.disabled", {mod("alpha", "2")}, 100, false}});
    auto result = mc_check::check_mods(shared, LoaderKind::Fabric);
    EXPECT_EQ(result.files, 2u);
    ASSERT_EQ(result.issues.size(), 1u);
    EXPECT_EQ(result.issues[0].target_id, "alpha");
    EXPECT_EQ(mc_check::issue_key(result.issues[0]), "Duplicate|a.jar,b.jar|alpha");
    EXPECT_TRUE(mc_check::check_mods(shared, LoaderKind::Vanilla).issues.empty());
}

TEST(ModCheck, ABrokenJarComesFirstAndTheDuplicatePickListsEachCopyOnce) {
    auto result = mc_check::check_mods(folder({{"a.jar", {mod("x", "1")}}, {"b.jar", {mod("x", "2")}},
                                            {"zz.jar", {}, 0, true, true}}),
                                    LoaderKind::Fabric);
    ASSERT_EQ(result.issues.size(), 2u);
    EXPECT_EQ(result.issues[0].kind, mc_check::IssueKind::Corrupt);
    EXPECT_EQ(result.issues[0].severity, mc_check::Severity::Blocking);
    EXPECT_EQ(mc_check::pick_duplicate_copies(result), (std::vector<mc_check::TurnOff>{{"a.jar", "b.jar"}}));
    result.issues[1].fixed = true;
    EXPECT_TRUE(mc_check::pick_duplicate_copies(result).empty());
}

TEST(ModCheck, VersionsCompareByTheirNumbersAndTheWarningHashFollowsTheList) {
    EXPECT_EQ(mc_check::compare_loader_versions("0.5.10", "0.5.9"), 1);
    EXPECT_EQ(mc_check::compare_loader_versions("1.0", "1.0.0"), 0);
    EXPECT_EQ(mc_check::compare_loader_versions("1.20.1-2", "1.20.1-10"), -1);
    EXPECT_EQ(mc_check::compare_loader_versions("beta", "1.0"), std::nullopt);
    const std::vector<std::string> one{"a", "b"}, other{"ab"}, more{"a", "b", "c"};
    EXPECT_EQ(mc_check::warning_list_hash(one), mc_check::warning_list_hash(std::vector<std::string>{"a", "b"}));
    EXPECT_NE(mc_check::warning_list_hash(one), mc_check::warning_list_hash(other));
    EXPECT_NE(mc_check::warning_list_hash(one), mc_check::warning_list_hash(more));
}

}  // namespace

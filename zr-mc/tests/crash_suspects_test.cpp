// Loader messages read for the mods they name: missing dependencies and crash suspects.
#include <zr_mc/launch/crash/suspects.hpp>

#include <gtest/gtest.h>

namespace {

namespace crash = zr_mc::launch::crash;
using crash::CrashKind;
using crash::CrashSuspect;
using crash::SuspectReason;
using Names = std::optional<std::vector<std::string>>;

Names missing(std::string text) {
    std::string lower = text;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return crash::missing_mods(text, lower);
}

TEST(MissingMods, ReadsEachLoaderDialect) {
    struct Case {
        const char* text;
        Names names;
    };
    const Case cases[] = {
        {" - Mod 'Sodium Extra' (sodium-extra) 0.5.4 requires version 0.5.0 or later of mod 'Sodium' (sodium), which is missing!\n",
         std::vector<std::string>{"Sodium"}},
        {"sodium-extra requires version 0.5.0 or later of sodium, which is missing\n", std::vector<std::string>{"sodium", "sodium"}},
        {"foo requires version >=1.0, <2.0 of bar, which is missing\n", std::vector<std::string>{"bar"}},
        {"foo requires version >=1.0, <2.0 of minecraft, which is missing\n", std::nullopt},
        {"Mod ID: 'create', Requested by: 'createaddition', Expected range: '[0.5.1,)', Actual version: '[MISSING]'\n",
         std::vector<std::string>{"create"}},
        {"Mod ID: 'create', Requested by: 'createaddition', Expected range: '[0.5.1,)', Actual version: '0.5.0'\n", std::nullopt},
        {"\t- Install fabric-api, any version.\n", std::vector<std::string>{"fabric-api"}},
        {"MissingModsException\nMod jei (Just Enough Items) requires [forge@[1.0,)]\n", std::vector<std::string>{"forge"}},
        {"Mod jei (Just Enough Items) requires [forge@[1.0,)]\n", std::nullopt},
        {"Mod foo requires bar 1.0\n\tCurrently, bar is not installed\n", std::vector<std::string>{"bar"}},
        {"Mod foo requires bar 1.0\n\tCurrently, bar is 0.9\n", std::nullopt},
        {"Could Not Find Required Mod: x requires {y @ [*]}\n", std::vector<std::string>{}},
        {"nothing to see\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(missing(c.text), c.names);
    }
    EXPECT_TRUE(crash::is_platform_mod_id("Minecraft"));
    EXPECT_TRUE(crash::is_platform_mod_id("FABRIC-LOADER"));
    EXPECT_FALSE(crash::is_platform_mod_id("minecraft2"));
    EXPECT_FALSE(crash::is_platform_mod_id("fabric"));
    EXPECT_FALSE(crash::is_platform_mod_id(""));
}

// The suspects as "reason:id:related:requirement:version" strings, to compare in one line.
std::vector<std::string> brief(const std::vector<CrashSuspect>& list) {
    std::vector<std::string> out;
    for (const auto& s : list)
        out.push_back(std::string(crash::to_word(s.reason)) + ":" + s.mod_id.value_or(s.name.value_or("-")) + ":" +
                      s.related.value_or("-") + ":" + s.requirement.value_or("-") + ":" + s.version.value_or("-"));
    return out;
}

struct Case {
    const char* name;
    std::string text;
    CrashKind kind;
    std::vector<std::string> suspects;
};

template <std::size_t N>
void expect_suspects(const Case (&cases)[N]) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(brief(crash::find_crash_suspects(c.text, c.kind)), c.suspects);
    }
}

TEST(CrashSuspects, DependencyMessagesGivePairsOfSuspects) {
    const Case cases[] = {
        {"requires a missing mod", "Mod 'A' (a) 1.0 requires version 2.0 or later of mod 'B' (b), which is missing!\n",
         CrashKind::MissingDependency, {"requiresMissing:a:b:>=2.0:1.0", "missing:b:a:>=2.0:-"}},
        {"wrong version present", "Mod 'A' (a) 1.0 requires version 2.0 or later of mod 'B' (b), but only the wrong version is present: 1.5!\n",
         CrashKind::IncompatibleMods, {"requiresOtherVersion:a:b:>=2.0:1.0", "wrongVersion:b:a:>=2.0:1.5"}},
        {"declared incompatible", "Mod 'A' (a) 1.0 is incompatible with any version of mod 'B' (b), but a matching version is present: 3.0!\n",
         CrashKind::IncompatibleMods, {"declaresIncompatible:a:b:-:1.0", "incompatible:b:a:-:3.0"}},
        {"incompatible but missing adds nothing", "Mod 'A' (a) 1.0 is incompatible with any version of mod 'B' (b), which is missing!\n",
         CrashKind::IncompatibleMods, {}},
        {"loader too old", "Mod 'A' (a) 1.0 requires version 0.15.0 or later of fabricloader, but only the wrong version is present: 0.14.21!\n",
         CrashKind::IncompatibleMods, {"needsNewerLoader:a:fabricloader:>=0.15.0:1.0"}},
        {"loader merely other", "Mod 'A' (a) 1.0 requires version 0.14.0 or earlier of fabricloader, but only the wrong version is present: 0.15.1!\n",
         CrashKind::IncompatibleMods, {"requiresOtherVersion:a:fabricloader:<=0.14.0:1.0"}},
        {"own words about fabricloader", "Foo Mod requires version [0.14,) of fabricloader, which is missing\n",
         CrashKind::IncompatibleMods, {"needsNewerLoader:Foo Mod:fabricloader:-:-"}},
        {"own words about quilt keep the requirement", "Foo Mod requires version [0.19,) of quilt_loader, which is missing\n",
         CrashKind::IncompatibleMods, {"needsNewerLoader:Foo Mod:quilt_loader:>=0.19:-"}},
        {"expected range names one version", "Mod ID: 'b', Requested by: 'a', Expected range: '[1.2, 1.2]', Actual version: '[MISSING]'\n",
         CrashKind::MissingDependency, {"requiresMissing:a:b:[1.2]:-", "missing:b:a:[1.2]:-"}},
        {"expected range of any", "Mod ID: 'b', Requested by: 'a', Expected range: '*', Actual version: '1.0'\n",
         CrashKind::IncompatibleMods, {"requiresOtherVersion:a:b:-:-", "wrongVersion:b:a:-:1.0"}},
        {"forge too old", "Mod ID: 'forge', Requested by: 'a', Expected range: '[47.2,)', Actual version: '47.1.0'\n",
         CrashKind::IncompatibleMods, {"needsNewerLoader:a:forge:[47.2,):-"}},
        {"currently not installed", "Mod a requires b 2.0 or above\n\tCurrently, b is not installed\n",
         CrashKind::MissingDependency, {"requiresMissing:a:b:[2.0,):-", "missing:b:a:[2.0,):-"}},
        {"currently another version", "Mod a requires b between 1 and 2 (exclusive)\n\tCurrently, b is 1.5\n",
         CrashKind::IncompatibleMods, {"requiresOtherVersion:a:b:(1,2):-", "wrongVersion:b:a:(1,2):1.5"}},
        {"requirement on minecraft blames the requester", "Mod minecraft requires a 1.0\n\tCurrently, a is not installed\n"
         "Mod a only supports minecraft 1.20.1.\n\tCurrently, minecraft is 1.21\n",
         CrashKind::IncompatibleMods, {"missing:a:minecraft:[1.0]:-", "incompatibleMinecraft:a:minecraft:[1.20.1]:-"}},
        {"replace line completes a missing suspect", "\t- Install b, version 1.0 or later.\n\t- Replace mod 'B' (b) 0.9 with version 1.0 or later.\n",
         CrashKind::MissingDependency, {"missing:b:-:>=1.0:0.9"}},
        {"platform ids are no suspects", "Mod Forge is incompatible with MixinExtras\n", CrashKind::IncompatibleMods, {}},
    };
    expect_suspects(cases);
}

TEST(CrashSuspects, DuplicatesLoadingAndMixins) {
    const Case cases[] = {
        {"one mod in two files", "Mod a is present in multiple files: a.jar, mods/b.jar\n", CrashKind::DuplicateMods,
         {"duplicate:a:-:-:-", "duplicate:a:-:-:-"}},
        {"two mandatory ids", "Duplicate mandatory mod ids [a, b]\n\t- x.jar\n\t- y.jar\n", CrashKind::DuplicateMods,
         {"duplicate:a:-:-:-", "duplicate:b:-:-:-"}},
        {"fallback phrase", "Found a duplicate mod: 'jei'\n", CrashKind::DuplicateMods, {"duplicate:jei:-:-:-"}},
        {"mixin lines merge", "Mixin apply failed examplemod.mixins.json:FooMixin from mod examplemod -> x\n"
                              "Mixin apply failed examplemod.mixins.json:BarMixin from mod examplemod\n",
         CrashKind::ModError, {"mixinFailed:examplemod:-:-:-"}},
        {"a config without failure words adds nothing", "Loaded examplemod.mixins.json:FooMixin from mod examplemod\n",
         CrashKind::ModError, {}},
        {"class for a newer Java", "com/example/Foo has been compiled by a more recent version of the Java Runtime (class file version 65.0)\n"
                                   "net/minecraft/Bar has been compiled by a more recent version of the Java Runtime (class file version 65.0)\n",
         CrashKind::JavaTooOld, {"needsNewerJava:-:-:>=21:-"}},
        {"deferred section with a strong suspect elsewhere",
         "-- MOD late --\nDetails:\n\tjava.lang.NoClassDefFoundError: Could not initialize class x\n"
         "-- MOD other --\nDetails:\n\tjava.lang.RuntimeException: boom\n",
         CrashKind::ModError, {"loadingFailed:other:-:-:-"}},
        {"deferred section alone comes after invalid jars, before the report's guess",
         "-- MOD late --\nDetails:\n\tjava.lang.NoClassDefFoundError: Could not initialize class x\n\n"
         "File mods/broken.jar is not a valid mod file\nSuspected Mods: Fancy (fancy)\n",
         CrashKind::Unknown, {"corruptFile:-:-:-:-", "loadingFailed:late:-:-:-", "namedInReport:fancy:-:-:-"}},
        {"caught exception completes the deferred record",
         "-- MOD late --\n\tjava.lang.NoClassDefFoundError: Could not initialize class x\n"
         "Caught exception from Late Mod (late)\n",
         CrashKind::ModError, {"loadingFailed:late:-:-:-"}},
        {"report without a guess", "Suspected Mods: NONE\n", CrashKind::Unknown, {}},
        {"stack fallback takes three", "\tat TRANSFORMER/moda@1/a.A.x(A.java)\n\tat TRANSFORMER/modb@1/b.B.x(B.java)\n"
                                       "\tat TRANSFORMER/modc@1/c.C.x(C.java)\n\tat TRANSFORMER/modd@1/d.D.x(D.java)\n",
         CrashKind::ModError, {"inStackTrace:moda:-:-:-", "inStackTrace:modb:-:-:-", "inStackTrace:modc:-:-:-"}},
        {"memory crashes have no suspects", "Mod 'A' (a) 1.0 requires version 2.0 or later of mod 'B' (b), which is missing!\n",
         CrashKind::OutOfMemory, {}},
    };
    expect_suspects(cases);
    auto deferred = crash::find_crash_suspects("-- MOD late --\n\tjava.lang.NoClassDefFoundError: Could not initialize class x\n"
                                               "Caught exception from Late Mod (late)\n",
                                               CrashKind::ModError);
    ASSERT_EQ(deferred.size(), 1u);
    EXPECT_EQ(deferred[0].name, "Late Mod");
    // The same suspects whatever the line ends.
    std::string text = "Mod a is present in multiple files: a.jar, b.jar\nMod 'A' (a) 1.0 requires version 2.0 or later of mod 'B' (b), which is missing!\n";
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(crash::find_crash_suspects(crlf, CrashKind::Unknown), crash::find_crash_suspects(text, CrashKind::Unknown));
    // At most sixteen, in rule order.
    std::string many;
    for (int i = 0; i < 20; ++i) many += "Mod m" + std::to_string(i) + " is incompatible with x" + std::to_string(i) + "\n";
    auto capped = crash::find_crash_suspects(many, CrashKind::IncompatibleMods);
    ASSERT_EQ(capped.size(), 16u);
    EXPECT_EQ(capped[15].mod_id, "x7");
}

TEST(CrashSuspects, MergingAndFileNames) {
    std::vector<CrashSuspect> list;
    CrashSuspect first;
    first.reason = SuspectReason::Missing;
    first.mod_id = "sodium";
    first.name = "Sodium";
    first.version = "0.5";
    crash::push_suspect(list, first);
    CrashSuspect second;
    second.reason = SuspectReason::Missing;
    second.mod_id = "SODIUM";
    second.requirement = ">=0.6";
    crash::push_suspect(list, second);
    second.reason = SuspectReason::WrongVersion;
    crash::push_suspect(list, second);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].version, "0.5");
    EXPECT_EQ(list[0].requirement, ">=0.6");
    EXPECT_EQ(list[0].mod_id, "sodium");

    CrashSuspect config, class_only;
    config.mixin_config = "a.mixins.json";
    class_only.class_name = "a.B";
    EXPECT_FALSE(crash::same_suspect(config, class_only));
    EXPECT_TRUE(crash::same_suspect(config, config));

    EXPECT_EQ(crash::mod_file_name("  \"[mods/Some Mod.jar]\" "), "Some Mod.jar");
    EXPECT_EQ(crash::mod_file_name("C:\\games\\mods\\x.jar"), "x.jar");
    EXPECT_EQ(crash::mod_file_name("x.jar"), "x.jar");
    EXPECT_EQ(crash::mod_file_name("mods/"), "");
}

}  // namespace

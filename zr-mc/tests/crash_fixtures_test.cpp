// Every real crash log of the shared fixtures runs through the analysis, and the finding is
// what a player reading that log would agree with.
#include <zr_mc/launch/crash/analysis.hpp>
#include <zr_mc/launch/crash/trace.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>

#include "support.hpp"

namespace {

namespace crash = zr_mc::launch::crash;
using crash::CrashKind;
namespace fs = std::filesystem;

// A file that is a crash report is the crash text; any other is the game's output.
crash::CrashAnalysis analyse_fixture(const std::string& text) {
    crash::CrashInput input;
    input.exit_code = 1;
    bool report = text.starts_with("---- Minecraft Crash Report ----");
    if (report) {
        input.crash_text = text;
        input.window_shown = text.find("\nDescription: Initializing game") == std::string::npos;
    } else {
        input.log_tail = text;
    }
    input.max_memory_mb = 4096;
    return crash::analyse_crash(input);
}

struct Expected {
    CrashKind kind;
    std::vector<std::string> mods;  // the first names of `mods`, in order
};

// A row marked weaker than ideal holds what the recognition rules make of a message they do not
// know: still a fair finding, but a sharper one would need a rule of its own.
const std::map<std::string, Expected>& expectations() {
    static const std::map<std::string, Expected> table = {
        {"codex/fabric-1-20-1-dependencies-wrong-version.log", {CrashKind::MissingDependency, {"fabric-renderer-api-v1"}}},
        {"codex/fabric-1-21-4-crash-report.log", {CrashKind::Unknown, {}}},
        {"codex/fabric-26-2-client.log", {CrashKind::ModError, {"caxton"}}},
        {"codex/fabric-conflicting-mods.log", {CrashKind::Unknown, {}}},
        {"codex/fabric-crash-report-client.log", {CrashKind::Unknown, {}}},
        // Weaker than ideal: "Duplicate versions for mod ID" is none of the duplicate phrases.
        {"codex/fabric-duplicate-mod.log", {CrashKind::Unknown, {}}},
        {"codex/fabric-entrypoint-error.log", {CrashKind::ModError, {"bfapi"}}},
        {"codex/fabric-incompatible-minecraft-version.log", {CrashKind::IncompatibleMods, {"Fabric API", "Fabric Command API (v2)"}}},
        {"codex/fabric-incompatible-mods.log", {CrashKind::IncompatibleMods, {"Mod A", "Fabric API"}}},
        {"codex/fabric-java11.log", {CrashKind::Unknown, {}}},
        {"codex/fabric-java8.log", {CrashKind::Unknown, {}}},
        // Weaker than ideal: "of mod pehkui," (no quotes) is no form the readers name: the kind without names.
        {"codex/fabric-missing-dependencies-1.log", {CrashKind::MissingDependency, {}}},
        // Weaker than ideal: the same unquoted form.
        {"codex/fabric-missing-dependencies-2.log", {CrashKind::MissingDependency, {}}},
        {"codex/fabric-missing-dependencies-3.log", {CrashKind::MissingDependency, {}}},
        {"codex/fabric-missing-dependency-unversioned.log", {CrashKind::MissingDependency, {}}},
        {"codex/fabric-missing-dependency-versioned.log", {CrashKind::MissingDependency, {}}},
        {"codex/fabric-mixin-error.log", {CrashKind::ModError, {"expandability"}}},
        {"codex/fabric-version-range-dependency.log", {CrashKind::IncompatibleMods, {"Fabric API", "Fabric Command API (v2)"}}},
        // Weaker than ideal: the loader words a Minecraft mismatch as a required mod not found.
        {"codex/fabric-wrong-mc-version.log", {CrashKind::MissingDependency, {}}},
        {"codex/forge-1-20-1-duplicate-mods.log", {CrashKind::DuplicateMods, {"rubidium"}}},
        {"codex/forge-1-7-10-crash-report.log", {CrashKind::ModCrash, {"hodgepodge"}}},
        {"codex/forge-26-1-client.log", {CrashKind::Unknown, {}}},
        {"codex/forge-client-1-19-2.log", {CrashKind::Unknown, {}}},
        {"codex/forge-crash-report.log", {CrashKind::ModCrash, {}}},
        // Weaker than ideal: a dependency error logged without a stop the readers know.
        {"codex/forge-early-crash.log", {CrashKind::Unknown, {}}},
        {"codex/forge-language-provider-version-above.log", {CrashKind::ModError, {}}},
        {"codex/forge-loading-stage-error.log", {CrashKind::ModError, {"Lees Creatures"}}},
        {"codex/forge-missing-mods-exception.log", {CrashKind::MissingDependency, {"mts"}}},
        // Weaker than ideal: an outdated Forge is named among the missing mods, as the loader words it.
        {"codex/forge-mod-dependency.log", {CrashKind::MissingDependency, {"redstoneflux", "codechickenlib"}}},
        // Weaker than ideal: old Forge words it "Wrong Minecraft version for journeymap".
        {"codex/forge-mod-wrong-minecraft-version.log", {CrashKind::Unknown, {}}},
        {"codex/forge-polymc-1-19-2.log", {CrashKind::AccessDenied, {}}},
        {"codex/forge-world-missing-mod.log", {CrashKind::Unknown, {}}},
        {"codex/neoforge-1-20-4-client-report.log", {CrashKind::Unknown, {}}},
        {"codex/neoforge-1-21-1-server-mod-loading-crash-report.log", {CrashKind::MissingDependency, {"yungsapi"}}},
        {"codex/neoforge-1-21-3-client.log", {CrashKind::Unknown, {}}},
        {"codex/neoforge-26-1-client.log", {CrashKind::Unknown, {}}},
        {"codex/old-vanilla-start-152.log", {CrashKind::Unknown, {}}},
        {"codex/prismlauncher-official.log", {CrashKind::Unknown, {}}},
        {"codex/prismlauncher.log", {CrashKind::Unknown, {}}},
        {"codex/quilt-client-1-19-2.log", {CrashKind::Unknown, {}}},
        {"codex/quilt-crash-report-client.log", {CrashKind::Unknown, {}}},
        {"codex/vanilla-client-1-19-2.log", {CrashKind::Unknown, {}}},
        {"codex/vanilla-crash-report-1-21-10-release-candidate-1.log", {CrashKind::Unknown, {}}},
        {"codex/vanilla-crash-report-1-21-11-pre-release-1.log", {CrashKind::Unknown, {}}},
        {"codex/vanilla-malformed-encoding.log", {CrashKind::Unknown, {}}},
        {"codex/vanilla-snapshot-26-1-snapshot-1.log", {CrashKind::Unknown, {}}},
        // Weaker than ideal: a broken mod config file is no kind of its own.
        {"hmcl/crash-report_config.txt", {CrashKind::Unknown, {}}},
        {"hmcl/crash-report_graphics_driver.txt", {CrashKind::GraphicsDriver, {}}},
        {"hmcl/crash-report_loader_exception_mod_crash.txt", {CrashKind::ModError, {"Better PvP"}}},
        {"hmcl/crash-report_loader_exception_mod_crash3.txt", {CrashKind::ModError, {"SuperOres"}}},
        {"hmcl/crash-report_loading_error_fabric.txt", {CrashKind::ModError, {"test"}}},
        {"hmcl/crash-report_mod_customnpc.txt", {CrashKind::Unknown, {}}},
        {"hmcl/crash-report_mod_netease.txt", {CrashKind::ModCrash, {}}},
        {"hmcl/crash-report_mod_resolution0.txt", {CrashKind::MissingDependency, {"citadel"}}},
        {"hmcl/crash-report_mod_tconstruct.txt", {CrashKind::ModCrash, {}}},
        {"hmcl/crash-report_mod_twilightforest_optifine.txt", {CrashKind::Unknown, {}}},
        // Weaker than ideal: a missing script engine of an old Java has no phrase.
        {"hmcl/crash-report_need_jdk11.txt", {CrashKind::Unknown, {}}},
        {"hmcl/crash-report_night_config_fixes.txt", {CrashKind::Unknown, {}}},
        {"hmcl/crash-report_no_class_def_found_error.txt", {CrashKind::Unknown, {}}},
        {"hmcl/crash-report_out_of_memory.txt", {CrashKind::OutOfMemory, {}}},
        // Weaker than ideal: before the window: the overlay is named only in the message.
        {"hmcl/crash-report_rtss_forest_sodium.txt", {CrashKind::Unknown, {}}},
        // Weaker than ideal: a modified game jar (SHA1 digest error) has no row of its own.
        {"hmcl/crash-report_security.txt", {CrashKind::Unknown, {}}},
        {"hmcl/crash-report_too_old_java.txt", {CrashKind::JavaTooOld, {}}},
        {"hmcl/crash-report_too_old_java2.txt", {CrashKind::JavaTooOld, {}}},
        {"hmcl/log_bootstrap.txt", {CrashKind::Unknown, {}}},
        {"hmcl/log_duplicated_mod.txt", {CrashKind::DuplicateMods, {"durabilityviewer"}}},
        // Weaker than ideal: the same wording.
        {"hmcl/log_fabric-minecraft.txt", {CrashKind::MissingDependency, {}}},
        {"hmcl/log_fabric-mod-conflict.txt", {CrashKind::Unknown, {}}},
        {"hmcl/log_fabric-mod-missing.txt", {CrashKind::MissingDependency, {}}},
        {"hmcl/log_fabric_warnings.txt", {CrashKind::Unknown, {}}},
        {"hmcl/log_forge_found_duplicate_mods.txt", {CrashKind::DuplicateMods, {"jei"}}},
        {"hmcl/log_forgemod_resolution.txt", {CrashKind::MissingDependency, {"vampirism"}}},
        {"hmcl/log_graphics_driver.txt", {CrashKind::GraphicsDriver, {}}},
        // Weaker than ideal: missing loader files are worded as bad paths.
        {"hmcl/log_incomplete_forge_installation.txt", {CrashKind::Unknown, {}}},
        // Weaker than ideal: a missing mixin loader has no phrase.
        {"hmcl/log_install_mixinbootstrap.txt", {CrashKind::Unknown, {}}},
        {"hmcl/log_java9.txt", {CrashKind::JavaTooNew, {}}},
        // Weaker than ideal: this Java-too-new message is not among the phrases.
        {"hmcl/log_java_version_is_too_high.txt", {CrashKind::Unknown, {}}},
        {"hmcl/log_jvm_32bit.txt", {CrashKind::InvalidJvmArgument, {}}},
        {"hmcl/log_jvm_32bit2.txt", {CrashKind::MemoryReserve, {}}},
        {"hmcl/log_macos_service_port.txt", {CrashKind::Unknown, {}}},
        {"hmcl/log_memory_exceeded.txt", {CrashKind::MemoryReserve, {}}},
        {"hmcl/log_mixin_apply_mod_failed.txt", {CrashKind::ModError, {"enhancedblockentities"}}},
        // Weaker than ideal: "depends on mod {x @ [...]}, which is missing" has no " requires ".
        {"hmcl/log_mod_resolution.txt", {CrashKind::Unknown, {}}},
        // Weaker than ideal: "Could not resolve valid mod collection" is no phrase.
        {"hmcl/log_mod_resolution_collection.txt", {CrashKind::Unknown, {}}},
        {"hmcl/log_openj9.txt", {CrashKind::Unknown, {}}},
        {"hmcl/log_optifine_is_not_compatible_with_forge.txt", {CrashKind::Unknown, {}}},
        {"hmcl/log_out_of_memory.txt", {CrashKind::MemoryReserve, {}}},
        {"hmcl/log_out_of_memory2.txt", {CrashKind::MemoryReserve, {}}},
        {"hmcl/log_too_old_java.txt", {CrashKind::JavaTooOld, {}}},
    };
    return table;
}

TEST(CrashFixtures, EveryRealLogGetsTheFindingAPlayerWouldAgreeWith) {
    std::vector<fs::path> files;
    for (const auto* folder : {"crash-logs/codex", "crash-logs/hmcl"})
        for (const auto* extension : {".log", ".txt"})
            for (auto& file : zr_mc_test::fixture_files(folder, extension)) files.push_back(file);
    if (files.empty()) GTEST_SKIP() << "no shared fixtures here";
    bool dump = std::getenv("ZR_CRASH_DUMP") != nullptr;
    for (const auto& file : files) {
        auto name = file.parent_path().filename().string() + "/" + file.filename().string();
        SCOPED_TRACE(name);
        auto analysis = analyse_fixture(zr_mc_test::read_text(file));
        const auto& diagnosis = analysis.diagnosis;
        if (dump) {
            std::cout << name << " | " << crash::to_word(diagnosis.kind) << " | ";
            for (const auto& mod : diagnosis.mods) std::cout << mod << ";";
            std::cout << " | " << analysis.trace.key << " | suspects:";
            for (const auto& s : diagnosis.suspects)
                std::cout << " " << crash::to_word(s.reason) << ":" << s.mod_id.value_or("-") << "/" << s.name.value_or("-")
                          << "/" << s.file.value_or("-") << "/" << s.class_name.value_or("-");
            std::cout << "\n";
            continue;
        }
        auto expected = expectations().find(name);
        ASSERT_NE(expected, expectations().end()) << "every fixture has a row";
        EXPECT_EQ(diagnosis.kind, expected->second.kind) << crash::to_word(diagnosis.kind);
        ASSERT_GE(diagnosis.mods.size(), expected->second.mods.size());
        for (std::size_t i = 0; i < expected->second.mods.size(); ++i) EXPECT_EQ(diagnosis.mods[i], expected->second.mods[i]);
        EXPECT_FALSE(diagnosis.title_tr.empty());
    }
}

}  // namespace

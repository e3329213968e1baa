// Ahead-of-time caches: which starts get a key and what changes it, the plan of a start with
// its tidying of old keys, training files, giving up, and the recordings waiting for creation.
#include "support.hpp"

#include <gtest/gtest.h>

#include "zr_mc/launch/aot.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

#include <sys/stat.h>
#include <utime.h>

namespace {

using namespace zr_mc::launch::aot;
using zr_mc::launch::command::GameCommand;
namespace fs = std::filesystem;

struct Start {
    zr_testkit::TempDir temp;
    fs::path jar, library, java_home;
    GameCommand command;
    Start() {
        jar = temp.path() / "versions" / "1.21" / "1.21.jar";
        library = temp.path() / "lib.jar";
        java_home = temp.path() / "jdk";
        zr_testkit::write_file(jar, "jar");
        zr_testkit::write_file(library, "lib");
        zr_testkit::write_file(java_home / "release", "JAVA_VERSION=\"25\"");
        zr_testkit::write_file(java_home / "lib" / "modules", "modules");
        command.program = (java_home / "bin" / "java").string();
        command.args = {"-Xmx4096M", "-Dzorvanta.overlay.port=1", "-Dminecraft.launcher.version=1.0", "-cp",
                        library.string() + "::" + jar.string(), std::string(fabric_main_class), "--username", "x"};
        command.main_class_index = 5;
    }
    std::optional<std::string> key(std::uint32_t major = 25) const {
        return aot_cache_key(command, major, java_home, jar);
    }
};

TEST(AotCacheKey, OnlyForFabricOnJava25WithAPlainClassPath) {
    Start start;
    auto key = start.key();
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->size(), 16u);
    EXPECT_EQ(key->find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(start.key(21), std::nullopt);

    struct Case {
        const char* name;
        void (*change)(Start&);
    };
    const Case refused[] = {
        {"vanilla main class", [](Start& s) { s.command.args[5] = "net.minecraft.client.main.Main"; }},
        {"wrapper", [](Start& s) { s.command.prefix_len = 1; }},
        {"agent", [](Start& s) { s.command.args[0] = "-javaagent:x.jar"; }},
        {"class sharing", [](Start& s) { s.command.args[0] = "-Xshare:off"; }},
        {"own cache options", [](Start& s) { s.command.args[0] = "-XX:AOTCache=/x"; }},
        {"client jar not last", [](Start& s) { s.command.args[4] = s.jar.string() + ":" + s.library.string(); }},
        {"-cp is the last JVM argument",
         [](Start& s) {
             s.command.args.erase(s.command.args.begin() + 4);
             s.command.main_class_index = 4;
         }},
        {"no class path option",
         [](Start& s) {
             s.command.args.erase(s.command.args.begin() + 3, s.command.args.begin() + 5);
             s.command.main_class_index = 3;
         }},
        {"main class index outside", [](Start& s) { s.command.main_class_index = 99; }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        Start other;
        c.change(other);
        EXPECT_EQ(other.key(), std::nullopt);
    }
}

TEST(AotCacheKey, WhatChangesTheKey) {
    Start start;
    const auto before = start.key();
    struct Case {
        const char* name;
        std::size_t index;
        std::string value;
        bool same;
    };
    const Case cases[] = {
        {"heap size", 0, "-Xmx8192M", true},
        {"the launcher's own property", 1, "-Dzorvanta.overlay.port=2", true},
        {"launcher version", 2, "-Dminecraft.launcher.version=2.0", true},
        {"another JVM option", 0, "-XX:+UseZGC", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto saved = start.command.args[c.index];
        start.command.args[c.index] = c.value;
        EXPECT_EQ(start.key() == before, c.same);
        start.command.args[c.index] = saved;
    }
    start.command.program = "/other/java";
    EXPECT_NE(start.key(), before) << "another program";
    start.command.program = (start.java_home / "bin" / "java").string();

    auto touched = [&](const fs::path& file) {
        struct utimbuf times {1'000'000'000, 1'000'000'000};
        ::utime(file.c_str(), &times);
        return start.key();
    };
    EXPECT_NE(touched(start.library), before) << "a class path jar with a new time";
    auto after_jar = start.key();
    zr_testkit::write_file(start.java_home / "release", "JAVA_VERSION=\"25.0.1\"");
    EXPECT_NE(start.key(), after_jar) << "another Java runtime";
    auto after_release = start.key();
    fs::remove(start.java_home / "release");
    EXPECT_NE(start.key(), after_release) << "a missing release file still gives a key";
    EXPECT_TRUE(start.key().has_value());

    EXPECT_EQ(file_fingerprint(start.temp.path() / "missing.jar"), (start.temp.path() / "missing.jar").string() + " -");
    EXPECT_EQ(file_fingerprint(start.library), start.library.string() + " 3 1000000000000000000");
    EXPECT_EQ(split_classpath("::a:b::c:"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(AotCachePlan, TidiesOtherKeysAndCountsTrainingStarts) {
    zr_testkit::TempDir folder;
    const auto& f = folder.path();
    const std::string key = "0123456789abcdef", old_key = "FEDCBA9876543210";
    EXPECT_EQ(aot_file_path(f, "My Pack 1.21", key, "aot").filename(), "My_Pack_1_21.0123456789abcdef.aot");
    EXPECT_EQ(sanitize_instance_id("Dünya-2"), "D_nya-2");
    for (const char* suffix : {"aot", "tries", "args"})
        zr_testkit::write_file(aot_file_path(f, "my pack", old_key, suffix), "old");
    zr_testkit::write_file(f / "my_pack.notes.txt", "not a key");
    zr_testkit::write_file(aot_file_path(f, "other", old_key, "aot"), "other instance");
    zr_testkit::write_file(aot_file_path(f, "my pack", key, "tries"), " 2\n");
    EXPECT_EQ(plan_aot_cache(f, "my pack", key, true).kind, PlanKind::Train);
    for (const char* suffix : {"aot", "tries", "args"})
        EXPECT_FALSE(fs::exists(aot_file_path(f, "my pack", old_key, suffix))) << suffix;
    EXPECT_TRUE(fs::exists(f / "my_pack.notes.txt"));
    EXPECT_TRUE(fs::exists(aot_file_path(f, "other", old_key, "aot")));
    EXPECT_EQ(plan_aot_cache(f, "my pack", key, false).kind, PlanKind::Off) << "no training without room";

    // Training count: from 2 to 3, then no more.
    auto plan = plan_aot_cache(f, "my pack", key, true);
    EXPECT_EQ(plan.path, aot_file_path(f, "my pack", key, "aotconf"));
    ASSERT_TRUE(prepare_training_files(f, "my pack", key, "/j/bin/java",
                                       {"-Xms1024M", "-Xmx4096M", "-XX:AOTMode=record", "-XX:AOTConfiguration=/c",
                                        "-Xlog:aot*=off,cds*=off", "-Dzorvanta.overlay.token=t",
                                        "-Dfabric.gameJarPath.client=/v.jar", "-Dq=a\"b\\c"}));
    EXPECT_EQ(zr_testkit::read_file(aot_file_path(f, "my pack", key, "tries")), "3");
    EXPECT_EQ(zr_testkit::read_file(aot_file_path(f, "my pack", key, "java")), "/j/bin/java");
    EXPECT_EQ(zr_testkit::read_file(aot_file_path(f, "my pack", key, "args")),
              "\"-Xmx4096M\"\n\"-Dfabric.gameJarPath.client=/v.jar\"\n\"-Dq=a\\\"b\\\\c\"\n");
    EXPECT_EQ(plan_aot_cache(f, "my pack", key, true).kind, PlanKind::Off) << "three tries without a recording";

    zr_testkit::write_file(aot_file_path(f, "my pack", key, "tries"), "1");
    zr_testkit::write_file(aot_file_path(f, "my pack", key, "aotconf"), "conf");
    EXPECT_EQ(plan_aot_cache(f, "my pack", key, true).kind, PlanKind::Off) << "a recording waits for creation";
    zr_testkit::write_file(aot_file_path(f, "my pack", key, "aot"), "cache");
    zr_testkit::write_file(aot_file_path(f, "my pack", key, "tries"), "junk");
    auto use = plan_aot_cache(f, "my pack", key, false);
    EXPECT_EQ(use.kind, PlanKind::Use) << "a cache is used whatever the rest says";
    EXPECT_EQ(use.path, aot_file_path(f, "my pack", key, "aot"));

    give_up_aot_cache(f, "my pack", key);
    EXPECT_EQ(zr_testkit::read_file(aot_file_path(f, "my pack", key, "tries")), "x");
    for (const char* suffix : {"aot", "aotconf", "args", "java"})
        EXPECT_FALSE(fs::exists(aot_file_path(f, "my pack", key, suffix))) << suffix;
    EXPECT_EQ(plan_aot_cache(f, "my pack", key, true).kind, PlanKind::Off);
    ASSERT_TRUE(prepare_training_files(f, "my pack", key, "/j/bin/java", {}));
    EXPECT_EQ(zr_testkit::read_file(aot_file_path(f, "my pack", key, "tries")), "4") << "given up stays out of reach";
}

TEST(AotCachePlan, ReadingTheTrainingCount) {
    struct Case {
        const char* text;
        bool usable;
        std::uint32_t count;
    };
    const Case cases[] = {{" 2\n", true, 2}, {"+1", true, 1},   {"x", false, 0},        {" x\n", false, 0},
                          {"", true, 3},     {"-1", true, 3},   {"4294967296", true, 3}, {"2 2", true, 3},
                          {"0", true, 0},    {"X", true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto tries = parse_tries(c.text);
        EXPECT_EQ(tries.usable, c.usable);
        EXPECT_EQ(tries.count, c.count);
    }
    zr_testkit::TempDir folder;
    auto missing = read_tries(folder.path(), "a", "0123456789abcdef");
    EXPECT_TRUE(missing.usable);
    EXPECT_EQ(missing.count, 0u);
}

TEST(AotCachePlan, PendingCreations) {
    zr_testkit::TempDir folder;
    const auto& f = folder.path();
    auto java = f / "java";
    zr_testkit::write_file(java, "#!/bin/sh\n");
    auto recorded = [&](const std::string& instance, const std::string& java_text) {
        auto key = std::string("0123456789abcdef");
        zr_testkit::write_file(aot_file_path(f, instance, key, "aotconf"), "conf");
        zr_testkit::write_file(aot_file_path(f, instance, key, "args"), "\"-cp\"\n");
        zr_testkit::write_file(aot_file_path(f, instance, key, "java"), java_text);
    };
    recorded("a_ready", java.string() + "\n");
    recorded("b_done", java.string());
    zr_testkit::write_file(aot_file_path(f, "b_done", "0123456789abcdef", "aot"), "cache");
    recorded("c_no_args", java.string());
    fs::remove(aot_file_path(f, "c_no_args", "0123456789abcdef", "args"));
    recorded("d_java_gone", (f / "gone").string());
    zr_testkit::write_file(f / "nodot.aotconf", "conf");
    auto pending = pending_cache_creations(f);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].instance, "a_ready");
    EXPECT_EQ(pending[0].key, "0123456789abcdef");
    EXPECT_EQ(pending[0].java, java);
    EXPECT_EQ(pending[0].aot, aot_file_path(f, "a_ready", "0123456789abcdef", "aot"));
    EXPECT_TRUE(pending_cache_creations(f / "missing").empty());

    EXPECT_EQ(aot_use_options("/c/x.aot"), (std::vector<std::string>{"-XX:AOTCache=/c/x.aot", "-Xlog:aot*=off,cds*=off"}));
    EXPECT_EQ(aot_training_options("/c/x.aotconf", "/v/1.21.jar"),
              (std::vector<std::string>{"-XX:AOTMode=record", "-XX:AOTConfiguration=/c/x.aotconf",
                                        "-Xlog:aot*=off,cds*=off", "-Dfabric.gameJarPath.client=/v/1.21.jar"}));
}

}  // namespace

#include "zr_mc/java/detect.hpp"
#include "zr_mc/java/prelaunch.hpp"

#include "java_support.hpp"

#include <zr_testkit/env.hpp>
#include <zr_testkit/files.hpp>
#include <zr_testkit/log_capture.hpp>
#include <zr_testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace fs = std::filesystem;
using namespace zr_mc::java;
using namespace zr_mc::java::detect;
using zr_mc_test::fake_java;
using zr_mc_test::write_script;
using zr_testkit::TempDir;

namespace {

JavaInstall install(std::uint32_t major, std::optional<Arch> arch, std::string path) {
    return JavaInstall{path, std::to_string(major), std::nullopt, major, arch, std::nullopt};
}

// Whether a process still runs (a zombie waiting to be reaped counts as ended).
bool process_alive(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat)
        return false;
    std::string line;
    std::getline(stat, line);
    auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

}  // namespace

TEST(JavaProperties, ReadsVersionVendorMajorAndArchitecture) {
    struct Case {
        const char* name;
        std::string output;
        std::optional<std::string> version;
        std::uint32_t major = 0;
        std::optional<std::string> vendor;
        std::optional<Arch> arch;
    };
    const Case cases[] = {
        {"properties on stderr", "    java.version = 17.0.9\n    java.vendor = Eclipse Adoptium\n    os.arch = amd64\n\n",
         "17.0.9", 17, "Eclipse Adoptium", Arch::X86_64},
        {"stdout only", "\njava.version = 21.0.2\r\nos.arch = aarch64\r\n", "21.0.2", 21, std::nullopt, Arch::Aarch64},
        {"stderr wins", "java.version = 11.0.1\n\njava.version = 17.0.1\n", "11.0.1", 11, std::nullopt, std::nullopt},
        {"no spaces is no property; version line instead",
         "java.version=17\nopenjdk version \"17.0.9\" 2023-10-17\n", "17.0.9", 17, std::nullopt, std::nullopt},
        {"two separators keep the rest", "java.version = 1.8.0_402\njava.vendor = a = b\n", "1.8.0_402", 8, "a = b",
         std::nullopt},
        {"vm vendor when vendor is missing", "java.version = 17\njava.vm.vendor = Azul Systems, Inc.\nos.arch = ppc64le",
         "17", 17, "Azul Systems, Inc.", std::nullopt},
        {"nothing readable", "garbage\nmore garbage", std::nullopt, 0, std::nullopt, std::nullopt},
        {"version without closing quote", "openjdk version \"17.0.9", std::nullopt, 0, std::nullopt, std::nullopt},
        {"major zero", "java.version = 0.9", std::nullopt, 0, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto info = parse_java_properties(c.output);
        ASSERT_EQ(info.has_value(), c.version.has_value());
        if (!info)
            continue;
        EXPECT_EQ(info->version, *c.version);
        EXPECT_EQ(info->major, c.major);
        EXPECT_EQ(info->vendor, c.vendor);
        EXPECT_EQ(info->arch, c.arch);
    }
}

TEST(JavaProperties, MajorVersionAndArchitectureNames) {
    const std::pair<std::string_view, std::optional<std::uint32_t>> majors[] = {
        {"21.0.2", 21}, {"1.8.0_392", 8}, {"\"17\"", 17}, {"9", 9}, {"1", 1}, {"1.x", std::nullopt},
        {"abc", std::nullopt}, {" 25-ea ", 25}, {"4294967296", std::nullopt}};
    for (auto [text, major] : majors) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parse_major_version(text), major);
    }
    const std::pair<std::string_view, std::optional<Arch>> arches[] = {
        {"i686", Arch::X86}, {" AMD64 ", Arch::X86_64}, {"x86-64", Arch::X86_64}, {"armv7l", Arch::Arm},
        {"ARM64", Arch::Aarch64}, {"ppc64le", std::nullopt}, {"", std::nullopt}};
    for (auto [text, arch] : arches) {
        SCOPED_TRACE(text);
        EXPECT_EQ(normalize_arch(text), arch);
    }
}

TEST(JavaProbe, ReadsTheRealJdkAndFakeJavasOfSeveralVendors) {
    zr_mc_test::Runtime runtime;
    TempDir folder;
    auto real = runtime.run(probe_java(zr_mc_test::system_jdk() / "bin" / "java"));
    ASSERT_TRUE(real.has_value()) << zr_mc::to_string(real.error());
    EXPECT_EQ(real->major, 17u);
    EXPECT_EQ(real->arch, Arch::X86_64);
    ASSERT_TRUE(real->vendor.has_value());
    EXPECT_TRUE(java_vendor_name(*real->vendor).has_value());

    struct Case {
        std::string properties;
        std::uint32_t major;
        std::string name;
    };
    const Case vendors[] = {
        {"    java.version = 21.0.6\n    java.vendor = Eclipse Adoptium\n    os.arch = amd64", 21, "Eclipse Temurin"},
        {"    java.version = 1.8.0_362\n    java.vendor = Azul Systems, Inc.\n    os.arch = amd64", 8, "Azul Zulu"},
        {"    java.version = 17.0.10\n    java.vendor = Amazon.com Inc.\n    os.arch = x86_64", 17, "Amazon Corretto"},
        {"    java.version = 21\n    java.vendor = Oracle Corporation\n    os.arch = amd64", 21, "Oracle"},
    };
    int index = 0;
    for (const auto& c : vendors) {
        SCOPED_TRACE(c.name);
        auto java = fake_java(folder.path() / ("v" + std::to_string(index++)) / "bin" / "java", c.properties);
        auto info = runtime.run(probe_java(java));
        ASSERT_TRUE(info.has_value()) << zr_mc::to_string(info.error());
        EXPECT_EQ(info->major, c.major);
        EXPECT_EQ(java_vendor_name(info->vendor.value_or("")), c.name);
    }
}

TEST(JavaProbe, FailuresNameTheJavaThatWasRun) {
    zr_mc_test::Runtime runtime;
    TempDir folder;
    auto garbage = write_script(folder.path() / "garbage" / "java", "echo 'hello there'; echo 'nope' >&2; exit 3");
    auto silent = write_script(folder.path() / "silent" / "java", "exit 0");
    auto errors_out = write_script(folder.path() / "errors" / "java",
                                   "echo '    java.version = 17.0.1' >&2; exit 1");
    zr_testkit::write_file(folder.path() / "plain" / "java", "not a program");

    auto bad = runtime.run(probe_java(garbage));
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(zr_mc::to_string(bad.error()), "no suitable Java runtime: " + garbage.string() + " is not a working Java");
    EXPECT_FALSE(runtime.run(probe_java(silent)).has_value());
    auto exit_status_ignored = runtime.run(probe_java(errors_out));
    ASSERT_TRUE(exit_status_ignored.has_value());
    EXPECT_EQ(exit_status_ignored->major, 17u);
    auto cannot = runtime.run(probe_java(folder.path() / "plain" / "java"));
    ASSERT_FALSE(cannot.has_value());
    EXPECT_TRUE(zr_mc::to_string(cannot.error()).starts_with("no suitable Java runtime: cannot run "));
    EXPECT_FALSE(runtime.run(probe_java(folder.path() / "missing" / "java")).has_value());
}

TEST(JavaProbe, AHangingJavaIsKilledWithItsChildrenWhenTheLimitPasses) {
    zr_mc_test::Runtime runtime;
    TempDir folder;
    auto pids = folder.path() / "pids";
    auto java = write_script(folder.path() / "hang" / "java",
                             "sleep 1000 & echo $! > '" + pids.string() + "'; echo $$ >> '" + pids.string() + "'; wait");
    auto started = std::chrono::steady_clock::now();
    auto result = runtime.run(probe_java(java, std::chrono::milliseconds(700)));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(zr_mc::to_string(result.error()), "no suitable Java runtime: " + java.string() + " did not answer in time");
    std::ifstream in(pids);
    int pid = 0;
    std::vector<int> seen;
    while (in >> pid)
        seen.push_back(pid);
    ASSERT_EQ(seen.size(), 2u);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int each : seen) {
        while (process_alive(each) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(process_alive(each)) << "process " << each << " was left behind";
    }
}

TEST(JavaSearch, FindsJavaHomePathAndOptInOrderWithoutDuplicates) {
    TempDir folder;
    auto home = folder.path() / "home";
    auto jdk = folder.path() / "jdk-21";
    auto jdk_java = fake_java(jdk / "bin" / "java", "java.version = 21");
    auto old_jre = fake_java(jdk / "jre" / "bin" / "java", "java.version = 1.8.0_1");
    auto home_bin = fake_java(home / "bin" / "java", "java.version = 17");
    // The same JDK reached again through a link on PATH is listed once, under JAVA_HOME's name.
    fs::create_directories(folder.path() / "linked");
    fs::create_symlink(jdk_java, folder.path() / "linked" / "java");
    zr_testkit::write_file(folder.path() / "noexec" / "java", "#!/bin/sh\n");
    auto sdk = fake_java(home / ".sdkman" / "candidates" / "java" / "17.0.9-tem" / "bin" / "java", "java.version = 17");
    auto mac = fake_java(home / ".jdks" / "mac" / "Contents" / "Home" / "bin" / "java", "java.version = 21");

    zr_testkit::ScopedEnv java_home("JAVA_HOME", jdk.string());
    zr_testkit::ScopedEnv home_var("HOME", home.string());
    zr_testkit::ScopedEnv path("PATH", "~/bin:" + (folder.path() / "linked").string() + ":" +
                                           (folder.path() / "noexec").string() + ":~other/bin");
    auto found = find_java_installs();
    ASSERT_GE(found.size(), 5u);
    EXPECT_EQ(found[0], jdk_java);
    EXPECT_EQ(found[1], old_jre);
    EXPECT_EQ(found[2], home_bin);
    EXPECT_EQ(std::count(found.begin(), found.end(), folder.path() / "linked" / "java"), 0);
    EXPECT_EQ(std::count(found.begin(), found.end(), folder.path() / "noexec" / "java"), 0);
    auto at = [&](const fs::path& path) { return std::find(found.begin(), found.end(), path) - found.begin(); };
    EXPECT_LT(at(mac), at(sdk)) << "~/.jdks is searched before sdkman";
    EXPECT_LT(at(sdk), static_cast<long>(found.size()));
    // The machine's own JDKs come from /usr/lib/jvm after the home folders.
    auto system = std::find_if(found.begin(), found.end(),
                               [](const fs::path& path) { return path.string().starts_with("/usr/lib/jvm/"); });
    ASSERT_NE(system, found.end());
    EXPECT_LT(at(sdk), system - found.begin());
}

TEST(JavaSearch, PicksTheExactMajorOrTheNearestNewerOneForModernGames) {
    struct Case {
        const char* name;
        std::vector<JavaInstall> installs;
        std::uint32_t required;
        std::optional<std::string> picked;
    };
    const Case cases[] = {
        {"host architecture wins among equals",
         {install(21, Arch::X86, "a"), install(21, Arch::X86_64, "b")}, 21, "b"},
        {"nearest newer", {install(25, Arch::X86_64, "a"), install(22, Arch::X86_64, "b")}, 21, "b"},
        {"no newer Java for 16 or less", {install(11, Arch::X86_64, "a")}, 8, std::nullopt},
        {"arm found first loses", {install(17, Arch::Arm, "a"), install(17, Arch::X86_64, "b")}, 17, "b"},
        {"list order breaks ties", {install(17, std::nullopt, "a"), install(17, std::nullopt, "b")}, 17, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto picked = pick_system_java(c.installs, c.required);
        ASSERT_EQ(picked.has_value(), c.picked.has_value());
        if (picked) {
            EXPECT_EQ(picked->path, *c.picked);
        }
    }
}

TEST(JavaReleaseFile, ReadsTheFilesOfRealDistributions) {
    auto fixtures = fs::path(std::getenv("ZR_FIXTURES_DIR")) / "java-release";
    struct Case {
        const char* file;
        std::uint32_t major;
        std::optional<std::string> vendor;
    };
    const Case cases[] = {{"temurin-21.0.6.release", 21, "Eclipse Temurin"},
                          {"temurin-1.8.0_382.release", 8, "Eclipse Temurin"},
                          {"zulu-1.8.0_362.release", 8, "Azul Zulu"},
                          {"liberica-17.0.10.release", 17, "BellSoft Liberica"},
                          {"oracle-21.release", 21, "Oracle"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto info = parse_release_file(zr_testkit::read_file(fixtures / c.file));
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(parse_major_version(info->java_version), c.major);
        EXPECT_EQ(info->implementor ? java_vendor_name(*info->implementor) : std::nullopt, c.vendor);
    }
}

TEST(JavaReleaseFile, EntriesValuesAndPlaces) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> version;
        std::optional<std::string> implementor;
        std::optional<Arch> arch;
    };
    const Case cases[] = {
        {"quoted", "JAVA_VERSION=\"17.0.9\"\nIMPLEMENTOR=\"Eclipse Adoptium\"\nOS_ARCH=\"x86_64\"\n", "17.0.9",
         "Eclipse Adoptium", Arch::X86_64},
        {"spaces everywhere", " JAVA_VERSION = \" 21 \" \r\nIMPLEMENTOR=\"N/A\"\nOS_ARCH=\"ppc64le\"", "21",
         std::nullopt, std::nullopt},
        {"first line wins", "JAVA_VERSION=\"11\"\nJAVA_VERSION=\"17\"\nIMPLEMENTOR=\"\"", "11", std::nullopt,
         std::nullopt},
        {"no version", "IMPLEMENTOR=\"x\"", std::nullopt, std::nullopt, std::nullopt},
        {"version without digits", "JAVA_VERSION=\"abc\"", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto info = parse_release_file(c.text);
        ASSERT_EQ(info.has_value(), c.version.has_value());
        if (!info)
            continue;
        EXPECT_EQ(info->java_version, *c.version);
        EXPECT_EQ(info->implementor, c.implementor);
        EXPECT_EQ(info->arch, c.arch);
    }

    EXPECT_EQ(java_home_of("/x/java-21/bin/java"), fs::path("/x/java-21"));
    EXPECT_EQ(java_home_of("/x/java-21/BIN/java"), fs::path("/x/java-21"));
    EXPECT_EQ(java_home_of("/x/java-21/java"), std::nullopt);
    EXPECT_EQ(java_home_of("/usr/bin/java"), fs::path("/usr"));

    TempDir folder;
    auto jdk = folder.path() / "jdk";
    zr_testkit::write_file(jdk / "release", "JAVA_VERSION=\"1.8.0_392\"\nOS_ARCH=\"amd64\"");
    EXPECT_EQ(read_release_info(jdk / "jre" / "bin" / "java")->java_version, "1.8.0_392");
    zr_testkit::write_file(jdk / "jre" / "release", "JAVA_VERSION=\"1.8.0_400\"");
    EXPECT_EQ(read_release_info(jdk / "jre" / "bin" / "java")->java_version, "1.8.0_400");
    zr_testkit::write_file(jdk / "jre" / "release", "JAVA_VERSION=\"\xff\xfe\"");
    EXPECT_EQ(read_release_info(jdk / "jre" / "bin" / "java")->java_version, "1.8.0_392")
        << "a file that is not UTF-8 is passed over";
}

TEST(JavaReleaseFile, ACompleteFileSavesTheProbeAndAnIncompleteOneProbes) {
    zr_mc_test::Runtime runtime;
    TempDir folder;
    // Not executable: a probe of it would fail.
    zr_testkit::write_file(folder.path() / "a" / "bin" / "java", "");
    auto facts = runtime.run(probe_candidate(
        {folder.path() / "a" / "bin" / "java", ReleaseInfo{"17.0.9", std::nullopt, "Eclipse Adoptium", Arch::X86_64}}));
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->major, 17u);
    EXPECT_EQ(facts->vendor, "Eclipse Adoptium");
    EXPECT_FALSE(runtime
                     .run(probe_candidate({folder.path() / "a" / "bin" / "java",
                                           ReleaseInfo{"17.0.9", std::nullopt, std::nullopt, std::nullopt}}))
                     .has_value());
    auto java = fake_java(folder.path() / "b" / "bin" / "java", "    java.version = 21.0.1\n    os.arch = amd64");
    auto probed = runtime.run(probe_candidate({java, ReleaseInfo{"17", std::nullopt, std::nullopt, std::nullopt}}));
    ASSERT_TRUE(probed.has_value());
    EXPECT_EQ(probed->major, 21u);
}

TEST(JavaVendorNames, RulesInOrderThenTheTextLessACompanySuffix) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"Eclipse Adoptium", "Eclipse Temurin"}, {"ECLIPSE ADOPTIUM", "Eclipse Temurin"},
        {"Azul Systems, Inc.", "Azul Zulu"}, {"Amazon.com Inc.", "Amazon Corretto"},
        {"Oracle Corporation", "Oracle"}, {"International Business Machines Corporation", "IBM Semeru"},
        {"Red Hat, Inc.", "Red Hat"}, {"Redhat", "Redhat"}, {"JetBrains s.r.o.", "JetBrains"},
        {"SAP SE", "SapMachine"}, {"Sapphire", "Sapphire"}, {"BellSoft", "BellSoft Liberica"},
        {"GraalVM Community", "GraalVM"}, {"Microsoft", "Microsoft"}, {"Mojang", "Mojang"},
        {"AdoptOpenJDK", "AdoptOpenJDK"}, {"Private Build", "Private Build"}, {"Example Corp.", "Example"},
        {"Example Inc. Corporation", "Example Inc."}, {"  n/A ", std::nullopt}, {"   ", std::nullopt},
        {"Inc.", "Inc."}, {"İBM", "İBM"}};
    EXPECT_EQ(strip_company_suffix(" Corporation"), "");
    for (auto [vendor, name] : cases) {
        SCOPED_TRACE(vendor);
        EXPECT_EQ(java_vendor_name(vendor), name);
    }
}

TEST(JavaProblems, CodesAndAnsweredKeys) {
    EXPECT_EQ(java_problem_code(JavaProblem::too_old(8, 21)), "old-8-21");
    EXPECT_EQ(java_problem_code(JavaProblem::too_new(21, 8)), "new-21-8");
    EXPECT_EQ(java_problem_code(JavaProblem::missing()), "missing");
    EXPECT_EQ(java_problem_code(JavaProblem::broken()), "broken");
    EXPECT_EQ(java_problem_code(JavaProblem::fine()), "fine");
    AnsweredProblems answered;
    remember_problem_answer(answered, "pack", "/j/bin/java", JavaProblem::too_old(8, 21));
    EXPECT_EQ(*answered.begin(), "pack\n/j/bin/java\nold-8-21");
    EXPECT_TRUE(problem_answered(answered, "pack", "/j/bin/java", JavaProblem::too_old(8, 21)));
    EXPECT_FALSE(problem_answered(answered, "other", "/j/bin/java", JavaProblem::too_old(8, 21)));
    EXPECT_FALSE(problem_answered(answered, "pack", "/k/bin/java", JavaProblem::too_old(8, 21)));
    EXPECT_FALSE(problem_answered(answered, "pack", "/j/bin/java", JavaProblem::too_old(8, 17)));
}

TEST(JavaExecutable, LooksInTheFourPlacesOfAFolder) {
    TempDir folder;
    auto root = folder.path();
    zr_testkit::write_file(root / "a" / "bin" / "java", "");
    zr_testkit::write_file(root / "b" / "Contents" / "Home" / "bin" / "java", "");
    zr_testkit::write_file(root / "c" / "jre" / "bin" / "java", "");
    zr_testkit::write_file(root / "c" / "java", "");
    fs::create_directories(root / "empty");
    EXPECT_EQ(java_executable(root / "a"), root / "a" / "bin" / "java");
    EXPECT_EQ(java_executable(root / "b"), root / "b" / "Contents" / "Home" / "bin" / "java");
    EXPECT_EQ(java_executable(root / "c"), root / "c" / "java");
    EXPECT_EQ(java_executable(root / "empty"), root / "empty");
    EXPECT_EQ(java_executable(root / "a" / "bin" / "java"), root / "a" / "bin" / "java");
    zr_testkit::write_file(root / "w" / "bin" / "javaw.exe", "");
    zr_testkit::write_file(root / "w" / "bin" / "java.exe", "");
    EXPECT_EQ(java_executable(root / "w", false), root / "w" / "bin" / "javaw.exe");
    EXPECT_EQ(console_java(root / "w" / "bin" / "JAVAW.EXE"), root / "w" / "bin" / "java.exe");
    EXPECT_EQ(windowed_java(root / "w" / "bin" / "java.exe"), root / "w" / "bin" / "javaw.exe");
}

TEST(CustomJavaCheck, RemembersEachFileUntilItChanges) {
    using zr_mc::java::prelaunch::CheckCache;
    using Kind = zr_mc::java::prelaunch::CustomJavaStatus::Kind;
    zr_mc_test::Runtime runtime;
    TempDir folder;
    auto capture = zr_testkit::LogCapture::install("info");
    CheckCache cache;
    EXPECT_EQ(runtime.run(zr_mc::java::prelaunch::check_custom_java(folder.path(), cache)).kind, Kind::Missing);
    auto runs_file = folder.path() / "runs";
    auto broken = write_script(folder.path() / "broken" / "java", "echo \"$0\" >> '" + runs_file.string() + "'");
    EXPECT_EQ(runtime.run(zr_mc::java::prelaunch::check_custom_java(broken, cache)).kind, Kind::Broken);
    EXPECT_EQ(runtime.run(zr_mc::java::prelaunch::check_custom_java(broken, cache)).kind, Kind::Broken);
    EXPECT_EQ(zr_testkit::read_file(runs_file), broken.string() + "\n") << "the second check used the cache";
    auto lines = capture->lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("custom Java does not run") != std::string::npos; }),
              1);
    // Replaced by a working Java of another size: probed again.
    fake_java(broken, "    java.version = 17.0.2\n    os.arch = amd64");
    auto status = runtime.run(zr_mc::java::prelaunch::check_custom_java(broken, cache));
    EXPECT_EQ(status.kind, Kind::Runs);
    EXPECT_EQ(status.info->major, 17u);
}

// The analysis of a crashed game: the kind decided from the texts, the mods blamed, the
// texts and fixes, and finding this run's crash files.
#include <zr_mc/launch/crash/analysis.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <zr_testkit/temp_dir.hpp>

#include <fstream>

namespace {

namespace crash = zr_mc::launch::crash;
using crash::CrashKind;
using crash::SuggestedAction;
using crash::SuspectReason;
namespace fs = std::filesystem;

crash::CrashAnalysis analyse(std::string_view log, std::optional<std::string_view> crash_text = std::nullopt,
                             std::vector<std::string> args = {}, std::optional<std::uint32_t> java = std::nullopt,
                             bool window_shown = false) {
    crash::CrashInput input;
    input.exit_code = 1;
    input.log_tail = log;
    input.crash_text = crash_text;
    input.jvm_args = std::move(args);
    input.java_major = java;
    input.max_memory_mb = 4096;
    input.window_shown = window_shown;
    input.runtime = std::chrono::milliseconds(12'700);
    return crash::analyse_crash(input);
}

constexpr std::string_view mixin_report = R"(---- Minecraft Crash Report ----
// Who set us up the TNT?

Time: 2025-03-14 12:00:00
Description: Initializing game

java.lang.RuntimeException: Mixin transformation of net.minecraft.class_310 failed
	at net.fabricmc.loader.impl.launch.knot.KnotClassDelegate.getPostMixinClassByteArray(KnotClassDelegate.java:427)
Caused by: org.spongepowered.asm.mixin.transformer.throwables.MixinTransformerError: An unexpected critical error was encountered
Caused by: org.spongepowered.asm.mixin.injection.throwables.InvalidInjectionException: Critical injection failure: @Inject annotation on onInit could not find any targets matching 'init' in net.minecraft.class_310. Using refmap examplemod-refmap.json [PREINJECT Applicator Phase -> examplemod.mixins.json:MinecraftClientMixin from mod examplemod -> Prepare Injections -> -> handler$zza000$examplemod$onInit(Lorg/spongepowered/asm/mixin/injection/callback/CallbackInfo;)V -> Parse]
	at org.spongepowered.asm.mixin.injection.struct.InjectionInfo.validateTargets(InjectionInfo.java:656)
)";

constexpr std::string_view out_of_memory_log = R"([12:00:01] [Render thread/INFO]: Loaded 1200 recipes
[12:03:44] [Server thread/ERROR]: Encountered an unexpected exception
java.lang.OutOfMemoryError: Java heap space
	at java.util.Arrays.copyOf(Arrays.java:3512)
)";

constexpr std::string_view bad_argument_log = R"(Unrecognized VM option 'UseFooGC'
Error: Could not create the Java Virtual Machine.
Error: A fatal exception has occurred. Program will exit.
)";

// A fatal error file of the JVM: the driver's frame crashed on the render thread.
constexpr std::string_view fatal_error_file = R"(#
# A fatal error has been detected by the Java Runtime Environment:
#
#  EXCEPTION_ACCESS_VIOLATION (0xc0000005) at pc=0x00007ffd1c2a4e10, pid=4242, tid=9876
#
# JRE version: OpenJDK Runtime Environment Temurin-21.0.5+11 (21.0.5+11) (build 21.0.5+11-LTS)
# Problematic frame:
# C  [nvoglv64.dll+0xa34e10]
#

---------------  T H R E A D  ---------------

Current thread (0x000001f4c8a2b000):  JavaThread "Render thread" [_thread_in_native, id=9876]

siginfo: EXCEPTION_ACCESS_VIOLATION (0xc0000005), reading address 0x0000000000000010

---------------  P R O C E S S  ---------------

jvm_args: -Xmx4G -XX:+UseFooGC -javaagent:agent.jar
Unrecognized VM option 'UseFooGC'
)";

bool ends_with_open_actions(const crash::CrashDiagnosis& diagnosis, bool report) {
    const auto& actions = diagnosis.suggested_actions;
    if (actions.empty() || !std::holds_alternative<SuggestedAction::OpenLogs>(actions.back().value)) return false;
    bool has_report = actions.size() >= 2 && std::holds_alternative<SuggestedAction::OpenCrashReport>(actions[actions.size() - 2].value);
    return has_report == report;
}

TEST(CrashAnalysis, EachKindOfEndGetsItsFinding) {
    // A crash report of a mixin that failed to apply blames the mod that owns it.
    auto mixin = analyse("", mixin_report);
    EXPECT_EQ(mixin.diagnosis.kind, CrashKind::ModError);
    EXPECT_EQ(mixin.diagnosis.mods, std::vector<std::string>{"examplemod"});
    ASSERT_FALSE(mixin.diagnosis.suspects.empty());
    EXPECT_EQ(mixin.diagnosis.suspects[0].reason, SuspectReason::MixinFailed);
    EXPECT_EQ(mixin.diagnosis.suspects[0].mixin_config, "examplemod.mixins.json");
    EXPECT_EQ(mixin.diagnosis.title_tr, "Bir mod oyunun açılmasını engelledi");
    EXPECT_EQ(mixin.diagnosis.hint_tr, "Şu mod oyunun açılmasını engelledi: examplemod. Modu güncelle ya da kaldırıp tekrar dene.");
    EXPECT_EQ(mixin.trace.key, "java/InvalidInjectionException/mod");
    EXPECT_EQ(mixin.trace.description, "Initializing game");
    EXPECT_TRUE(ends_with_open_actions(mixin.diagnosis, true));

    auto memory = analyse(out_of_memory_log);
    EXPECT_EQ(memory.diagnosis.kind, CrashKind::OutOfMemory);
    ASSERT_EQ(memory.diagnosis.suggested_actions.size(), 2u);
    EXPECT_EQ(memory.diagnosis.suggested_actions[0], (SuggestedAction{SuggestedAction::IncreaseMaxMemory{6144}}));
    EXPECT_TRUE(ends_with_open_actions(memory.diagnosis, false));
    EXPECT_EQ(memory.diagnosis.runtime_secs, 12u);
    EXPECT_EQ(memory.trace.key, "exit/1");

    // The player's own argument was refused: no mods, the fix resets the arguments.
    auto argument = analyse(bad_argument_log, std::nullopt, {"-Xmx4G", "-XX:+UseFooGC"});
    EXPECT_EQ(argument.diagnosis.kind, CrashKind::InvalidJvmArgument);
    EXPECT_EQ(argument.diagnosis.suggested_actions[0], (SuggestedAction{SuggestedAction::ResetJvmArguments{}}));
    EXPECT_TRUE(argument.diagnosis.mods.empty());

    // A JVM crash in the graphics driver before the window: its process section (which lists
    // the arguments) is left out, so the refused-argument line there triggers nothing.
    auto native = analyse("", fatal_error_file, {"-XX:+UseFooGC"});
    EXPECT_EQ(native.diagnosis.kind, CrashKind::GraphicsDriver);
    EXPECT_EQ(native.trace.key, "native/gpu-nvidia");
    ASSERT_TRUE(native.trace.native);
    EXPECT_EQ(native.trace.native->fault, crash::trace::NativeFault::AvNull);
    EXPECT_EQ(native.trace.native->thread, crash::trace::CrashThread::Render);
    EXPECT_TRUE(native.trace.before_window);
}

TEST(CrashAnalysis, KindTableRowsAndJavaHints) {
    struct Case {
        const char* name;
        std::string log;
        std::vector<std::string> args;
        std::optional<std::uint32_t> java;
        CrashKind kind;
        std::optional<std::uint32_t> hint;  // the Java version the fix asks for
    };
    const Case cases[] = {
        {"double-dash option on Java 8", "Unrecognized option: --add-opens\n", {}, 8, CrashKind::JavaTooOld, std::nullopt},
        {"double-dash option on Java 17", "Unrecognized option: --add-opens\n", {}, 17, CrashKind::InvalidJvmArgument, std::nullopt},
        {"heap too big, player set it", "Could not reserve enough space for 8388608KB object heap\n", {"-Xmx8G"}, 17,
         CrashKind::InvalidJvmArgument, std::nullopt},
        {"heap too big, launcher set it", "Could not reserve enough space for 8388608KB object heap\n", {}, 17,
         CrashKind::MemoryReserve, std::nullopt},
        {"class file 65 asks Java 21",
         "java.lang.UnsupportedClassVersionError: a/B has been compiled by a more recent version of the Java Runtime "
         "(class file version 65.0), this version of the Java Runtime only recognizes class file versions up to 61.0\n",
         {}, 17, CrashKind::JavaTooOld, 21},
        {"class file 44 falls through to the mod's requirement",
         "UnsupportedClassVersionError (class file version 44)\nMod 'X' (x) requires version 17 or later of java, which is missing!\n",
         {}, 8, CrashKind::JavaTooOld, 17},
        {"module opens", "module java.base does not \"opens java.lang\" to unnamed module\n", {}, 21, CrashKind::JavaTooNew,
         std::nullopt},
        {"colour codes are removed first", "§cFound duplicate mods§r: x\n", {}, 21, CrashKind::DuplicateMods, std::nullopt},
        {"nothing printed", "   \n", {}, 21, CrashKind::NoOutput, std::nullopt},
        {"nothing recognisable", "[main/INFO]: Hello\n", {}, 21, CrashKind::Unknown, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto analysis = analyse(c.log, std::nullopt, c.args, c.java);
        EXPECT_EQ(analysis.diagnosis.kind, c.kind) << crash::to_word(analysis.diagnosis.kind);
        if (c.kind == CrashKind::JavaTooOld)
            EXPECT_EQ(analysis.diagnosis.suggested_actions[0], (SuggestedAction{SuggestedAction::UseAutomaticJava{c.hint}}));
    }
}

TEST(CrashAnalysis, StackTraceSuspectsWeighNoMoreThanTheirEvidence) {
    const std::string report = std::string("---- Minecraft Crash Report ----\n\nDescription: Rendering screen\n\n") +
                               "java.lang.NullPointerException: oops\n"
                               "\tat net.minecraft.client.gui.Screen.render(Screen.java:1)\n"
                               "\tat com.example.fancy.FancyHud.draw(FancyHud.java:42)\n";
    // On screen, a report without any suspect becomes a mod crash on its first mod frame.
    auto on_screen = analyse("", report, {}, 21, true);
    EXPECT_EQ(on_screen.diagnosis.kind, CrashKind::ModCrash);
    ASSERT_EQ(on_screen.diagnosis.suspects.size(), 1u);
    EXPECT_EQ(on_screen.diagnosis.suspects[0].reason, SuspectReason::InStackTrace);
    EXPECT_EQ(on_screen.diagnosis.suspects[0].class_name, "com.example.fancy.FancyHud");
    EXPECT_EQ(on_screen.trace.key, "java/NullPointerException/mod");
    // Before the window it stays unknown.
    EXPECT_EQ(analyse("", report, {}, 21, false).diagnosis.kind, CrashKind::Unknown);

    // A native crash keeps no stack-trace suspect.
    auto native = analyse("# A fatal error has been detected by the Java Runtime Environment:\n"
                          "\tat TRANSFORMER/fancymod@1.0/com.example.Mod.run(Mod.java:1)\n"
                          "Mixin apply failed\n",
                          std::nullopt, {}, 21, true);
    for (const auto& suspect : native.diagnosis.suspects) EXPECT_NE(suspect.reason, SuspectReason::InStackTrace);
}

TEST(CrashAnalysis, AnEndlessLineHidesNothingAfterIt) {
    std::string log;
    for (int i = 0; i < 20'000; ++i) log += "File a";  // every "File " could start a match
    log += "\n[main/ERROR]: Mixin apply failed examplemod.mixins.json:FooMixin from mod examplemod\n";
    auto analysis = analyse(log);
    EXPECT_EQ(analysis.diagnosis.kind, CrashKind::ModError);
    EXPECT_EQ(analysis.diagnosis.mods, std::vector<std::string>{"examplemod"});
}

TEST(CrashAnalysis, CleanModNamesTrimsFoldsAndCaps) {
    EXPECT_EQ(crash::clean_mod_names({" Sodium ", "sodium", "'SODIUM'", "", "  ", "'Iris'"}),
              (std::vector<std::string>{"Sodium", "Iris"}));
    std::vector<std::string> many;
    for (int i = 0; i < 12; ++i) many.push_back("mod" + std::to_string(i));
    auto kept = crash::clean_mod_names(many);
    ASSERT_EQ(kept.size(), 8u);
    EXPECT_EQ(kept.back(), "mod7");
}

void write_at(const fs::path& path, std::int64_t seconds) {
    std::ofstream(path) << "---- Minecraft Crash Report ----\n";
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(CrashFiles, FindsThisRunsReportAndFatalErrorFile) {
    zr_testkit::TempDir game;
    auto reports = game.path() / "crash-reports";
    fs::create_directories(reports);
    const zr_mc::instance::Instant started{1'700'000'000, 0};
    write_at(reports / "crash-old.txt", started.seconds - 6);
    EXPECT_EQ(crash::find_crash_report(game.path(), started, "", false), std::nullopt);
    write_at(reports / "crash-recent.txt", started.seconds - 4);
    write_at(reports / "notes.txt", started.seconds + 10);
    EXPECT_EQ(crash::find_crash_report(game.path(), started, "", false), reports / "crash-recent.txt");
    EXPECT_EQ(crash::find_crash_report(game.path(), started, "", true), std::nullopt);

    // The log names the old report (the later line wins), whatever its age; a named report
    // that is gone falls back to the scan.
    std::string log = "[Render thread/INFO]: Crash report saved to: #@!@# C:\\x\\crash-reports\\crash-missing.txt\n"
                      "[Render thread/INFO]: Crash report saved to: #@!@# /games/x/crash-reports/crash-old.txt\n";
    EXPECT_EQ(crash::find_crash_report(game.path(), started, log, true), reports / "crash-old.txt");
    std::string gone = "Crash report saved to: #@!@# crash-reports/crash-gone.txt\n";
    EXPECT_EQ(crash::find_crash_report(game.path(), started, gone, false), reports / "crash-recent.txt");

    // With a known pid only that file counts, and only when it is recent.
    write_at(game.path() / "hs_err_pid77.log", started.seconds - 60);
    write_at(game.path() / "hs_err_pid78.log", started.seconds + 1);
    EXPECT_EQ(crash::find_fatal_error_file(game.path(), started, 77, false), std::nullopt);
    EXPECT_EQ(crash::find_fatal_error_file(game.path(), started, 78, true), game.path() / "hs_err_pid78.log");
    EXPECT_EQ(crash::find_fatal_error_file(game.path(), started, std::nullopt, false), game.path() / "hs_err_pid78.log");
    EXPECT_EQ(crash::find_fatal_error_file(game.path(), started, std::nullopt, true), std::nullopt);
}

TEST(CrashFiles, ReadsOnlyTheHeadOfALongFile) {
    zr_testkit::TempDir folder;
    auto path = folder.path() / "crash-big.txt";
    std::ofstream(path, std::ios::binary) << std::string(5000, 'a') << "\xC3";
    auto head = crash::read_crash_file(path, 1000);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->size(), 1000u);
    auto whole = crash::read_crash_file(path, 10'000);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->ends_with("\xEF\xBF\xBD"));  // a cut character becomes U+FFFD
    EXPECT_EQ(crash::read_crash_file(folder.path() / "none.txt"), std::nullopt);
}

TEST(CrashFiles, OrderlyStopInTheLogTail) {
    struct Case {
        const char* log;
        bool orderly;
    };
    const Case cases[] = {
        {"[12:00:00] [Render thread/INFO]: Stopping!\n", true},
        {"[Render thread/INFO]: Crash report saved to: #@!@# crash-1.txt\n[Render thread/INFO]: Stopping!\n", false},
        {"[Render thread/INFO]: Stopping!\n[Server thread/INFO]: Stopping server\n", false},
        {"[Server thread/INFO]: Saving worlds\n[Server thread/INFO]: ThreadedAnvilChunkStorage: All dimensions are saved\n"
         "[Render thread/INFO]: Stopping!\n",
         true},
        {"[main/INFO]: Loading\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        EXPECT_EQ(crash::scan_log_tail(c.log), c.orderly);
    }
}

}  // namespace

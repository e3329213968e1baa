// The crash key: Java road, native road and exit road, and the small readings behind them.
#include <zr_mc/launch/crash/trace.hpp>

#include <gtest/gtest.h>

namespace {

namespace crash = zr_mc::launch::crash;
namespace trace = zr_mc::launch::crash::trace;
using crash::CrashKind;
using crash::CrashSuspect;
using crash::SuspectReason;

std::string report(std::string_view body) {
    return "---- Minecraft Crash Report ----\n// Oops.\n\nTime: now\nDescription: " + std::string(body) +
           "\n\nA detailed walkthrough of the error, its code path and all known details is as follows:\n"
           "-- Head --\nThread: Render thread\n\tat net.minecraft.client.Main.main(Main.java:1)\n";
}

CrashSuspect suspect(SuspectReason reason, std::optional<std::string> id, std::optional<std::string> class_name = {}) {
    CrashSuspect record;
    record.reason = reason;
    record.mod_id = std::move(id);
    record.class_name = std::move(class_name);
    return record;
}

TEST(CrashTrace, JavaRoadNamesPlatformExceptionsAndModFamilies) {
    struct Case {
        const char* name;
        std::string crash_text;
        CrashKind kind;
        std::vector<CrashSuspect> suspects;
        std::string key;
    };
    const std::string npe = "Rendering screen\n\njava.lang.NullPointerException: boom\n\tat net.minecraft.client.Foo.bar(Foo.java:1)";
    const Case cases[] = {
        {"platform exception, no mod", report(npe), CrashKind::Unknown, {}, "java/NullPointerException/none"},
        {"a mod's own cause is never named", report(npe + "\nCaused by: com.example.FooError: bad"), CrashKind::Unknown, {},
         "java/other/none"},
        {"wrapped initialisation error",
         report("Unexpected error\n\njava.lang.ExceptionInInitializerError: Exception java.lang.IllegalStateException [in thread \"main\"]"),
         CrashKind::Unknown, {}, "java/IllegalStateException/none"},
        {"initialisation error on its own line", report("Unexpected error\n\njava.lang.ExceptionInInitializerError"),
         CrashKind::Unknown, {}, "java/ExceptionInInitializerError/none"},
        {"fabric module ids are fabric-api", report(npe), CrashKind::ModError,
         {suspect(SuspectReason::LoadingFailed, "Fabric-Screen-API")}, "java/NullPointerException/fabric-api"},
        {"kotlin adapter keeps its own family", report(npe), CrashKind::ModError,
         {suspect(SuspectReason::LoadingFailed, "fabric-language-kotlin")}, "java/NullPointerException/fabric-language-kotlin"},
        {"a missing mod is never looked at", report(npe), CrashKind::ModError, {suspect(SuspectReason::Missing, "sodium")},
         "java/NullPointerException/none"},
        {"mod crash reads the stack",
         report("Rendering screen\n\njava.lang.NullPointerException\n\tat me.jellysquid.mods.sodium.client.Foo.bar(Foo.java:1)"),
         CrashKind::ModCrash, {}, "java/NullPointerException/sodium"},
        {"mod error does not", report("Rendering screen\n\njava.lang.NullPointerException\n\tat me.jellysquid.mods.sodium.client.Foo.bar(Foo.java:1)"),
         CrashKind::ModError, {}, "java/NullPointerException/none"},
        {"unknown mod", report(npe), CrashKind::ModError, {suspect(SuspectReason::LoadingFailed, "tinymod")},
         "java/NullPointerException/mod"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto found = trace::classify_crash_trace(c.crash_text, c.crash_text, 1, c.kind, c.suspects, false);
        EXPECT_EQ(found.key, c.key);
        EXPECT_FALSE(found.native);
    }
    EXPECT_EQ(trace::classify_crash_trace("", report("rendering SCREEN\n"), 1, CrashKind::Unknown, {}, true).description,
              "Rendering screen");
    EXPECT_EQ(trace::classify_crash_trace("", report("Something new\n"), 1, CrashKind::Unknown, {}, true).description,
              std::nullopt);
}

TEST(CrashTrace, NativeRoadReadsFrameFaultAndThread) {
    auto fatal = [](std::string frame, std::string error, std::string address, std::string thread) {
        return "#\n# A fatal error has been detected by the Java Runtime Environment:\n#\n#  " + error +
               " (0xc0000005) at pc=0x1\n#\n# Problematic frame:\n# " + frame + "\n#\n\nCurrent thread " + thread +
               "\n\nsiginfo: " + error + " (0xc0000005), reading address 0x" + address + "\n";
    };
    struct Case {
        const char* name;
        std::string text;
        std::string key;
        trace::NativeFault fault;
        trace::CrashThread thread;
    };
    const Case cases[] = {
        {"driver, null address, render thread",
         fatal("C  [nvoglv64.dll+0xa34e10]", "EXCEPTION_ACCESS_VIOLATION", "0000000000000010",
               "(0x000001f4c8a2b000):  JavaThread \"Render thread\" [_thread_in_native, id=1]"),
         "native/gpu-nvidia", trace::NativeFault::AvNull, trace::CrashThread::Render},
        {"address at the null page's end",
         fatal("C  [nvoglv64.dll+0xa34e10]", "EXCEPTION_ACCESS_VIOLATION", "10000",
               "(0x1):  JavaThread \"Render thread\" [_thread_in_native, id=1]"),
         "native/gpu-nvidia", trace::NativeFault::Av, trace::CrashThread::Render},
        {"the JVM itself, compiler thread", fatal("V  [libjvm.so+0x1234]", "SIGSEGV", "0",
                                                   "(0x1):  JavaThread \"C2 CompilerThread0\" daemon [_thread_in_native]"),
         "native/jvm", trace::NativeFault::AvNull, trace::CrashThread::Jit},
        {"compiled Java code, native thread", fatal("J 1234 c2 com.example.Foo.bar()V", "SIGILL", "0", "is native thread"),
         "native/java-code", trace::NativeFault::Ill, trace::CrashThread::Native},
        {"unknown library, VM thread", fatal("C  [libfoo.so+0x10]", "SIGBUS", "0", "(0x1):  VMThread \"VM Thread\" [stack: 0x1]"),
         "native/other", trace::NativeFault::InPage, trace::CrashThread::Vm},
        {"overlay program", fatal("C  [RTSSHooks64.dll+0x10]", "EXCEPTION_STACK_OVERFLOW", "0", "something else"),
         "native/overlay-rtss", trace::NativeFault::Stack, trace::CrashThread::Other},
        {"memory exhaustion header only", "# There is insufficient memory for the Java Runtime Environment to continue.\n",
         "native/jvm", trace::NativeFault::Oom, trace::CrashThread::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto found = trace::classify_crash_trace(c.text, std::nullopt, 1, CrashKind::Unknown, {}, true);
        EXPECT_EQ(found.key, c.key);
        ASSERT_TRUE(found.native);
        EXPECT_EQ(found.native->fault, c.fault);
        EXPECT_EQ(found.native->thread, c.thread);
        EXPECT_TRUE(found.before_window);
    }
    EXPECT_EQ(trace::overlay_blame(cases[5].text), "overlay-rtss");
    EXPECT_EQ(trace::overlay_blame(cases[0].text), std::nullopt);
}

TEST(CrashTrace, ExitRoadNamesTheCode) {
    struct Case {
        std::optional<std::int32_t> code;
        const char* key;
    };
    const Case cases[] = {{137, "exit/137"}, {3, "exit/other"}, {std::nullopt, "exit/none"}, {-805306369, "exit/hung"},
                          {-1073741819, "exit/access-violation"}, {-1, "exit/-1"}};
    for (const auto& c : cases) {
        auto found = trace::classify_crash_trace("log\n", std::nullopt, c.code, CrashKind::Unknown, {}, false);
        EXPECT_EQ(found.key, c.key);
        EXPECT_FALSE(found.native);
    }
}

TEST(CrashTrace, StackClassesAndSuspectLabels) {
    std::string frames = "Description: x\n";
    for (int i = 0; i < 8; ++i) frames += "\tat java.lang.Thread.run(Thread.java:1)\n";
    frames += "\tat com.example.Late.run(Late.java:1)\n";
    EXPECT_TRUE(trace::stack_classes(frames).empty());  // eight slots, all skipped
    EXPECT_EQ(trace::stack_classes("\tat sodium/me.jellysquid.mods.sodium.client.Foo.bar(Foo.java:1)\n"
                                   "\tat java.base/java.lang.Thread.run(Thread.java:1)\n"
                                   "\tat knot//com.example.Mod.init(Mod.java:1)\n"
                                   "\tat com.example.Other.go(Other.java:1)\n"),
              (std::vector<std::string>{"me.jellysquid.mods.sodium.client.Foo", "com.example.Other"}));

    CrashSuspect only_config;
    only_config.mixin_config = "sodium.mixins.json";
    EXPECT_EQ(trace::suspect_label(only_config), "sodium");
    only_config.mixin_config = "my mod.mixins.json";
    EXPECT_EQ(trace::suspect_label(only_config), std::nullopt);
    only_config.mixin_config = ".mixins.json";
    EXPECT_EQ(trace::suspect_label(only_config), std::nullopt);
    only_config.mod_id = "id";
    EXPECT_EQ(trace::suspect_label(only_config), "id");
    only_config.name = "";
    EXPECT_EQ(trace::suspect_label(only_config), "");
}

}  // namespace

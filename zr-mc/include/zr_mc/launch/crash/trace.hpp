// A short, stable key for where a crash came from: a Java exception and the mod family it
// points at, a native crash with its library, fault and thread, or the way the process ended.
// The key names only fixed words, never a player's paths or free text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zr_api/types/zr_mc.launch.crash.hpp"

namespace zr_mc::launch::crash::trace {

enum class NativeFault : std::uint8_t { Av, AvNull, Stack, Ill, InPage, Internal, Oom, Other };
enum class CrashThread : std::uint8_t { Jit, Gc, Vm, Render, Server, Worker, Java, Native, Other };

struct NativeCrash {
    NativeFault fault = NativeFault::Other;
    CrashThread thread = CrashThread::Other;
    bool operator==(const NativeCrash&) const = default;
};

struct CrashTrace {
    std::string key;
    std::optional<std::string_view> description;  // one of the known crash report descriptions
    bool before_window = false;
    std::optional<NativeCrash> native;
    bool operator==(const CrashTrace&) const = default;
};

// `text`: the analysis's working text; `crash_text`: the crash report, or the fatal error file
// cut before its process section.
CrashTrace classify_crash_trace(std::string_view text, std::optional<std::string_view> crash_text,
                                std::optional<std::int32_t> exit_code, CrashKind kind,
                                const std::vector<CrashSuspect>& suspects, bool before_window);

// Classes of the first (at most 8) stack frames after the description, platform packages left out.
std::vector<std::string> stack_classes(std::string_view crash_text);
// The overlay program whose library is the fatal error's problematic frame ("overlay-obs").
std::optional<std::string> overlay_blame(std::string_view text);
struct ProblematicFrame {
    char letter = 0;
    std::optional<std::string> library;
};
std::optional<ProblematicFrame> problematic_frame(std::string_view text);
std::string frame_blame(char letter, std::optional<std::string_view> library);
// A suspect's display label: its name, else its id, else its mixin configuration's stem.
std::optional<std::string> suspect_label(const CrashSuspect& suspect);

// The Java package prefix of the launcher's own in-game overlay mod, for its crash family.
inline constexpr std::string_view overlay_mod_package = "net.zorvanta.overlay.";

}  // namespace zr_mc::launch::crash::trace

// Explains a game that ended badly: finds this run's crash report and the JVM's fatal error
// file, decides what kind of crash it was from the text the game left behind, and names the
// mods to blame with the Turkish texts the player is shown.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_api/types/zr_mc.launch.crash.hpp"
#include "zr_mc/instance/record.hpp"
#include "zr_mc/launch/crash/trace.hpp"

namespace zr_mc::launch::crash {

// What the watcher knows of one ended game. The texts are borrowed for one analysis.
struct CrashInput {
    std::optional<std::int32_t> exit_code;  // absent when it ended by a signal
    std::optional<std::uint32_t> java_major;
    std::optional<std::uint32_t> required_java_major;
    std::optional<std::uint32_t> max_memory_mb;
    std::chrono::nanoseconds runtime{0};
    std::string_view log_tail;  // the output tail, oldest line first, each ending in "\n"
    std::vector<std::string> jvm_args;  // the player's own JVM arguments
    std::optional<std::string_view> crash_text;  // crash report or fatal error file, capped
    bool window_shown = false;
};

// The diagnosis as stored and shown, with the trace finding that travels beside it (never
// written to JSON: it is for the launcher's own decisions, such as giving up a JVM cache).
struct CrashAnalysis {
    CrashDiagnosis diagnosis;
    trace::CrashTrace trace;
};

// Never fails and reads nothing from disk.
CrashAnalysis analyse_crash(const CrashInput& input);

// This run's crash report in `game_dir`/crash-reports: the one the log names, else (unless
// the folder is shared with another running game) the newest one written since the start.
std::optional<std::filesystem::path> find_crash_report(const std::filesystem::path& game_dir,
                                                       zr_mc::instance::Instant started_at, std::string_view log_tail,
                                                       bool folder_shared);
// This run's `hs_err_pid<pid>.log` in `game_dir`.
std::optional<std::filesystem::path> find_fatal_error_file(const std::filesystem::path& game_dir,
                                                           zr_mc::instance::Instant started_at,
                                                           std::optional<std::uint32_t> pid, bool folder_shared);
// True when the log tail shows the game stopped in an orderly way.
bool scan_log_tail(std::string_view log_tail);
bool is_game_crash_report(std::optional<std::string_view> text);

// Reads at most the first `max_bytes` of a crash file (never the whole file first), with
// invalid UTF-8 replaced; none when it cannot be read.
inline constexpr std::size_t crash_file_cap = 1024 * 1024;
std::optional<std::string> read_crash_file(const std::filesystem::path& path, std::size_t max_bytes = crash_file_cap);

// Trims, drops empty names and ASCII-case-insensitive repeats, keeps at most 8 in first-seen order.
std::vector<std::string> clean_mod_names(std::vector<std::string> names);

}  // namespace zr_mc::launch::crash

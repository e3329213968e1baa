// Capture of a running game's output: every line the game prints on either pipe becomes a
// masked LogLine in the game log file, a bounded tail kept for crash analysis and one event
// for the launch's sink; the first window marker in the output marks the game's window.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "zr_mc/launch/log.hpp"
#include "zr_api/types/zr_mc.launch.crash.hpp"

namespace zr_rt {
class PipeReader;
}

namespace zr_mc::launch::process {

using MonoTime = std::chrono::steady_clock::time_point;
using WallTime = std::chrono::system_clock::time_point;

// What noticed the game's window.
enum class WindowSignal { Probe, Log, GaveUp };
std::string_view to_string(WindowSignal signal);

struct Started {
    std::optional<std::uint32_t> pid;
};
struct Line {
    log::LogLine line;  // masked
};
struct WindowShown {};
struct Exited {
    std::optional<std::int32_t> code;
    std::uint64_t runtime_secs = 0;
};
struct Crashed {
    crash::CrashDiagnosis diagnosis;
};
// In the order they happen for one game: Started, Lines (with at most one WindowShown among
// them), Exited, then Crashed for an end judged a crash.
using GameProcessEvent = std::variant<Started, Line, WindowShown, Exited, Crashed>;

// The launch's event sink: called from any thread, never under a lock of the capture.
using EventSink = std::function<void(const GameProcessEvent&)>;

// The capture state of one game, shared by the start, the two readers and the watcher. The
// log file, the tail and the window time each have their own lock, never held together.
class GameOutput {
public:
    static constexpr std::size_t TAIL_LINES = 3000;

    // `secrets`: the command's secret values, masked in every line besides what the masker's
    // patterns catch (a game or mod may print the session's token as it is).
    GameOutput(MonoTime start, WallTime started_at, EventSink sink, log::GameLogFile log_file, bool probe_active,
               std::vector<std::string> secrets = {});
    // A game adopted from an earlier start: no file, no output, its window already marked
    // `window_after` after `start`.
    static std::shared_ptr<GameOutput> adopted(MonoTime start, WallTime started_at,
                                               std::chrono::nanoseconds window_after);

    // The one way a parsed line enters: masked, written, checked for the window, kept, sent.
    void push_line(log::LogLine line);
    // Records the window once; nothing after the end.
    void mark_window_shown(WindowSignal by);
    // The tail in text form, one line each, oldest first.
    std::string tail_text() const;
    std::size_t tail_size() const;

    MonoTime start() const { return start_; }
    WallTime started_at() const { return started_at_; }
    std::optional<std::chrono::nanoseconds> window_after() const;
    // The wall-clock moment the window was marked.
    std::optional<WallTime> window_shown_at() const;
    bool window_shown() const { return window_shown_.load(std::memory_order_acquire); }
    bool ended() const { return ended_.load(std::memory_order_acquire); }
    // Marks the end (once); no window mark is made afterwards.
    void set_ended() { ended_.exchange(true, std::memory_order_acq_rel); }
    bool probe_active() const { return probe_active_; }

    // Closes the game log file; its path stays known.
    void close_log();
    std::optional<std::filesystem::path> log_path() const;
    void send(const GameProcessEvent& event) const;

private:
    MonoTime start_;
    WallTime started_at_;
    EventSink sink_;
    std::vector<std::string> secrets_;
    mutable std::mutex tail_mutex_;
    std::deque<log::LogLine> tail_;
    mutable std::mutex log_mutex_;
    log::GameLogFile log_file_;
    mutable std::mutex window_mutex_;
    std::optional<std::chrono::nanoseconds> window_after_;
    bool probe_active_ = false;
    std::atomic<bool> window_shown_{false};
    std::atomic<bool> ended_{false};
};

enum class WindowMarker { None, Weak, Strong };
// The window marker test of one message.
WindowMarker window_marker(std::string_view message);

// The line with its message, thread and logger masked, and every one of `secrets` replaced.
log::LogLine mask_log_line(log::LogLine line, const std::vector<std::string>& secrets = {});

// Turns the lines of one stream into LogLines: plain lines at once, an XML log event when its
// closing tag arrives (or as plain lines once it reaches 4 MiB or the stream ends).
class EventAssembler {
public:
    static constexpr std::size_t EVENT_LIMIT_BYTES = 4 * 1024 * 1024;

    std::vector<log::LogLine> feed(std::string_view line);
    std::vector<log::LogLine> finish();
    std::vector<log::LogLine> take_event();
    bool inside() const { return inside_; }
    void leave() { inside_ = false; }

private:
    std::string pending_;
    bool inside_ = false;
};

// Bytes of one line kept; the rest of a longer line is dropped up to its line feed, so a
// stream without line feeds cannot grow memory without bound.
inline constexpr std::size_t LINE_LIMIT_BYTES = 1024 * 1024;

// Reads one pipe of the game to its end, line by line, into `output`; counts the bytes read.
boost::asio::awaitable<void> pump_game_output(zr_rt::PipeReader stream,
                                              std::shared_ptr<std::atomic<std::uint64_t>> bytes_read,
                                              std::shared_ptr<GameOutput> output);

}  // namespace zr_mc::launch::process

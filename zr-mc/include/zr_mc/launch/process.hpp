// Starting the game and following it to its end. The game runs as a child of the launcher in
// a process group of its own, with its output captured; a dropped handle never ends it. One
// watcher task per game waits for the end, honours a stop request (which ends the whole
// group), judges the end and writes one exit record.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "zr_mc/error.hpp"
#include "zr_mc/launch/capture.hpp"
#include "zr_mc/launch/command.hpp"
#include "zr_mc/launch/crash/trace.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"

namespace zr_rt {
class Child;
}

namespace zr_mc::launch::process {

// The final record of one game.
struct GameExit {
    std::optional<std::uint64_t> played_secs;  // from the window mark to the end
    std::optional<crash::CrashDiagnosis> diagnosis;  // only for an end judged a crash
    std::optional<crash::trace::CrashTrace> trace;   // where that crash came from
    std::optional<std::string> log_path;  // this run's game log file
    std::optional<std::int32_t> code;     // when the process exited by itself
    std::uint64_t runtime_secs = 0;
    bool killed = false;  // a stop request was honoured
};

// A single-value cell: still running, then one GameExit. The writer is the watcher; dropping
// it without a record closes the cell.
class ExitWriter;
class ExitReader {
public:
    // Waits for the record; nullopt when the writer went without one.
    boost::asio::awaitable<std::optional<GameExit>> wait() const;
    std::optional<GameExit> current() const;
    struct State;

private:
    friend std::pair<ExitWriter, ExitReader> make_exit_cell();
    std::shared_ptr<State> state_;
};
class ExitWriter {
public:
    ExitWriter(ExitWriter&&) noexcept = default;
    ExitWriter& operator=(ExitWriter&&) noexcept;
    ~ExitWriter();
    void write(GameExit exit);

private:
    friend std::pair<ExitWriter, ExitReader> make_exit_cell();
    ExitWriter() = default;
    std::shared_ptr<ExitReader::State> state_;
};
std::pair<ExitWriter, ExitReader> make_exit_cell();

// How the end of a game is judged, once the crash files are looked for.
enum class EndJudgement { NotACrash, FailedWhileClosing, Crash };
// Whether an end needs the crash files looked for at all: not after a stop, nor after a clean
// exit of a game that ran 20 s or more.
bool end_needs_a_look(bool killed, std::optional<std::int32_t> code, std::uint64_t runtime_secs);
// `orderly_stop` is asked only when the window was up for a minute or more.
EndJudgement judge_end(std::optional<std::int32_t> code, std::optional<std::chrono::nanoseconds> played,
                       bool report_found, const std::function<bool()>& orderly_stop);

// True when the game's window is up.
using WindowProbe = std::function<bool(std::uint32_t pid)>;

struct SpawnRequest {
    std::string instance_id;
    std::filesystem::path logs_dir;  // the data folder's `logs`
    std::optional<std::uint32_t> java_major, required_java_major, max_memory_mb;
    // Set by the launch when a second game starts in the same game folder.
    std::shared_ptr<std::atomic<bool>> shared_flag = std::make_shared<std::atomic<bool>>(false);
    WindowProbe window_probe;  // empty: none
    std::chrono::nanoseconds reader_timeout = std::chrono::seconds(5);
    // A window never marked by then is taken as shown, so that play time still counts.
    std::chrono::nanoseconds window_give_up = std::chrono::minutes(5);
    EventSink sink;
};

// The handle of a running game. Copies share the game; dropping every copy leaves it running.
struct RunningGame {
    std::optional<std::uint32_t> pid;
    zr_rt::CancelSignal stop;  // fire to end the game (its whole process group)
    std::shared_ptr<GameOutput> output;
    ExitReader exit;

    std::optional<WallTime> window_shown_at() const { return output->window_shown_at(); }
};

// Starts the game of `command`; returns once its readers and watcher run.
boost::asio::awaitable<std::expected<RunningGame, Error>> spawn_game(SpawnRequest request,
                                                                     const command::GameCommand& command);

// The final record; the fallback record when the watcher went without writing one.
boost::asio::awaitable<GameExit> wait_for_exit(RunningGame game);
GameExit fallback_exit(const GameOutput& output);

// The command's arguments with every secret replaced by "********".
std::vector<std::string> masked_arguments(const command::GameCommand& command);
// Appends `text`, quoted when it holds white space or a double quote.
void quote_for_display(std::vector<std::string>& out, std::string_view text);
// The one-line display form of the command line, secrets masked.
std::string display_command(const command::GameCommand& command, std::string_view program);

// What the watcher of one game is handed.
struct WatchInputs {
    std::vector<std::pair<zr_rt::JoinHandle<void>, std::shared_ptr<std::atomic<std::uint64_t>>>> readers;
    zr_rt::CancelSignal stop;
    std::shared_ptr<GameOutput> output;
    std::filesystem::path game_dir;
    std::vector<std::string> jvm_args;
    std::optional<std::uint32_t> java_major, required_java_major, max_memory_mb;
    std::shared_ptr<std::atomic<bool>> shared_flag;
    WindowProbe window_probe;
    std::chrono::nanoseconds reader_timeout{};
    std::chrono::nanoseconds window_give_up = std::chrono::minutes(5);
    // Started through a wrapper command: the JVM is another process of the game's group, whose
    // id names its fatal error file.
    bool wrapped = false;
};

boost::asio::awaitable<void> watch_game(zr_rt::Child child, WatchInputs inputs, ExitWriter exit);

}  // namespace zr_mc::launch::process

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
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"

namespace zr_rt {
class Child;
}

namespace zr_mc::launch::process {

// The final record of one game.
struct GameExit {
    std::optional<std::uint64_t> played_secs;  // from the window mark to the end
    std::shared_ptr<const crash::CrashDiagnosis> diagnosis;  // only for an end judged a crash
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

// What the watcher knows of a run it judged a crash: the analysis input, and the two files the
// diagnosis names.
struct CrashFacts {
    std::optional<std::int32_t> exit_code;
    std::optional<std::uint32_t> java_major, required_java_major, max_memory_mb;
    std::chrono::nanoseconds runtime{};
    std::string log_tail;
    std::vector<std::string> jvm_args;  // the player's own
    std::optional<std::string> crash_text;  // the crash file's first MiB
    bool window_shown = false;
    std::optional<std::filesystem::path> crash_report;  // the crash file read
    std::optional<std::string> log_file;                // this run's game log file
};

struct Diagnosed {
    std::string kind;  // the crash kind's name for the log ("OutOfMemory")
    std::shared_ptr<const crash::CrashDiagnosis> diagnosis;
};

// The crash analysis the watcher asks once a game has ended. None of it fails.
class CrashAnalysis {
public:
    virtual ~CrashAnalysis() = default;
    virtual std::optional<std::filesystem::path> find_crash_report(const std::filesystem::path& game_dir,
                                                                   WallTime started_at, std::string_view log_tail,
                                                                   bool folder_shared) const = 0;
    virtual std::optional<std::filesystem::path> find_fatal_error_file(const std::filesystem::path& game_dir,
                                                                       WallTime started_at,
                                                                       std::optional<std::uint32_t> pid,
                                                                       bool folder_shared) const = 0;
    // Whether the tail shows that the game stopped in an orderly way.
    virtual bool scan_log_tail(std::string_view log_tail) const = 0;
    // The diagnosis, with the two files of the facts named in it.
    virtual Diagnosed analyse(const CrashFacts& facts) const = 0;
};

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
    EventSink sink;
    std::shared_ptr<const CrashAnalysis> analysis;  // none: a crashed game is not analysed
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

// The first MiB of a file as UTF-8 text, broken sequences replaced; none when unreadable. Only
// that much is read.
std::optional<std::string> read_text_capped(const std::filesystem::path& path);
inline constexpr std::size_t CRASH_TEXT_LIMIT_BYTES = 1024 * 1024;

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
    // Started through a wrapper command: the JVM is another process of the game's group, whose
    // id names its fatal error file.
    bool wrapped = false;
    std::shared_ptr<const CrashAnalysis> analysis;
};

boost::asio::awaitable<void> watch_game(zr_rt::Child child, WatchInputs inputs, ExitWriter exit);

}  // namespace zr_mc::launch::process

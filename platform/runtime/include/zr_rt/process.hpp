// Child processes: started with posix_spawn, watched through a pidfd, with line-by-line
// reading of their output. A dropped Child leaves its process running.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <csignal>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zr_rt {

namespace asio = boost::asio;

enum class Stdio { Inherit, Null, Pipe };

struct ProcessOptions {
    std::filesystem::path program;  // a bare name is looked up on PATH; a relative path with a
                                    // folder is taken from working_dir when that is set
    std::vector<std::string> args;  // without argv[0]
    std::filesystem::path working_dir;  // empty: inherit
    std::optional<std::map<std::string, std::string>> environment;  // nullopt: inherit; else exactly this
    Stdio stdin_mode = Stdio::Null, stdout_mode = Stdio::Pipe, stderr_mode = Stdio::Pipe;
    bool new_process_group = true;  // the child leads its own group
};

// Neither code nor signal: the process ended but its status was collected by someone else.
struct ExitStatus {
    std::optional<int> code;    // set when the process exited
    std::optional<int> signal;  // set when a signal ended it
    bool success() const { return code == 0; }
};

enum class Stream { Stdout, Stderr };

// The parent's end of an output pipe, read on its own. Dropping it closes the pipe.
class PipeReader {
public:
    // Takes ownership of `fd` (made non-blocking here).
    PipeReader(asio::any_io_executor executor, int fd);
    PipeReader(PipeReader&&) noexcept;
    PipeReader& operator=(PipeReader&&) noexcept;
    ~PipeReader();

    // Waits for bytes and reads what is there, at most `buffer.size()`: 0 at the end of the
    // stream, or the error that ended it.
    asio::awaitable<std::expected<std::size_t, std::error_code>> read_some(std::span<char> buffer);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

class Child {
public:
    Child(Child&&) noexcept;
    Child& operator=(Child&&) noexcept;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    // Never kills the process: it keeps running (a game must outlive the launcher), piped
    // output is drained so it never blocks on a full pipe, and it is reaped when it ends.
    ~Child();

    int pid() const;  // -1 for a moved-from Child
    // A line without its end ("\n" or "\r\n"); the last line may lack one. nullopt at the end of
    // the stream, or when the stream is not piped. One reader per stream at a time.
    asio::awaitable<std::optional<std::string>> read_line(Stream stream);
    // Waits for the exit; many tasks may wait, and a wait after the exit returns at once.
    asio::awaitable<ExitStatus> wait();
    // The status once the process has ended and been collected.
    std::optional<ExitStatus> try_wait() const;
    // Signals the whole process group when the child leads one, else the child alone.
    bool kill_group(int signal = SIGKILL);
    // Takes the parent's end of a piped stream out of the Child, so that a task of its own reads
    // it to its end; nullopt when the stream is not piped, was taken or was read by read_line.
    std::optional<PipeReader> take_stream(Stream stream);
    // Writes everything (blocking the calling thread while the pipe is full); false when stdin is
    // not piped or the child closed its end.
    bool write_stdin(std::string_view bytes);
    // Closes the child's stdin so that it reads the end of input.
    void close_stdin();

    struct Impl;

private:
    friend std::expected<Child, std::error_code> spawn_process(asio::any_io_executor executor, ProcessOptions options);
    explicit Child(std::shared_ptr<Impl> impl);
    void release();
    std::shared_ptr<Impl> impl_;
};

std::expected<Child, std::error_code> spawn_process(asio::any_io_executor executor, ProcessOptions options);

}  // namespace zr_rt

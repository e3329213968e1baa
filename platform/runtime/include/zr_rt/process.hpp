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

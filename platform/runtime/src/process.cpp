#include <zr_rt/process.hpp>

#include <zr_rt/detail/event.hpp>
#include <zr_rt/runtime.hpp>
#include <zr_rt/time.hpp>

#include <zr_log/log.hpp>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <mutex>
#include <stdexcept>

extern char** environ;

namespace zr_rt {

namespace {

using boost::system::error_code;
using namespace std::chrono_literals;

// What the exit watcher needs; it outlives the Child while the process runs.
struct ExitWatch {
    explicit ExitWatch(asio::any_io_executor executor, int pidfd) : pidfd(executor, pidfd) {}
    asio::posix::stream_descriptor pidfd;
    mutable std::mutex mutex;
    std::optional<ExitStatus> status;
    detail::Event exited;
};

struct StreamReader {
    std::optional<asio::posix::stream_descriptor> pipe;
    std::string buffer;
    std::size_t scanned = 0;  // bytes of `buffer` known to hold no line end
    bool at_end = false;
    std::atomic<bool> reading{false};
    std::vector<char> chunk = std::vector<char>(16 * 1024);
};

// glibc 2.36 declares these in <sys/pidfd.h> without C linkage (fixed in 2.37), so the
// declarations cannot be linked from C++: call the system directly.
int open_pidfd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u));
}

int send_signal_by_pidfd(int pidfd, int signal) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0u));
}

void close_fd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The status of an ended child; neither code nor signal when it was collected elsewhere (a
// stray waitpid(-1) or SIGCHLD set to be ignored), so that waiters still learn of the end.
ExitStatus collect(int pidfd, int pid) {
    siginfo_t info{};
    int rc;
    do {
        rc = ::waitid(P_PIDFD, static_cast<id_t>(pidfd), &info, WEXITED);
    } while (rc == -1 && errno == EINTR);
    ExitStatus status;
    if (rc == -1) {
        ZR_WARN("zr_rt", "the exit status of a child process was lost", {"pid", pid},
                {"error", std::strerror(errno)});
        return status;
    }
    if (info.si_code == CLD_EXITED)
        status.code = info.si_status;
    else
        status.signal = info.si_status;
    return status;
}

asio::awaitable<void> watch_exit(std::shared_ptr<ExitWatch> watch, int pid) {
    // A pidfd turns readable when its process ends.
    auto [ec] = co_await watch->pidfd.async_wait(asio::posix::descriptor_base::wait_read,
                                                  asio::as_tuple(asio::use_awaitable));
    if (ec == asio::error::operation_aborted)
        co_return;
    auto status = collect(watch->pidfd.native_handle(), pid);
    {
        std::lock_guard lock(watch->mutex);
        watch->status = status;
    }
    watch->exited.set();
}

// Marks a stream as being read for the life of one read.
class ReadingMark {
public:
    explicit ReadingMark(StreamReader& reader) : reader_(reader) {
        if (reader_.reading.exchange(true, std::memory_order_acq_rel))
            throw std::logic_error("two tasks read one stream of a child at once");
    }
    ~ReadingMark() { reader_.reading.store(false, std::memory_order_release); }

private:
    StreamReader& reader_;
};

}  // namespace

struct Child::Impl {
    asio::any_io_executor executor;
    int pid = -1;
    bool own_group = false;
    std::mutex stdin_mutex;
    int stdin_fd = -1;
    std::shared_ptr<ExitWatch> exit;
    StreamReader out;
    StreamReader err;

    ~Impl() { close_fd(stdin_fd); }

    StreamReader& reader(Stream stream) {
        switch (stream) {
        case Stream::Stdout:
            return out;
        case Stream::Stderr:
            return err;
        }
        return out;
    }
};

namespace {

asio::awaitable<std::optional<std::string>> read_line_from(std::shared_ptr<Child::Impl> impl, Stream stream) {
    auto& reader = impl->reader(stream);
    if (!reader.pipe)
        co_return std::nullopt;
    ReadingMark mark(reader);
    for (;;) {
        if (auto newline = reader.buffer.find('\n', reader.scanned); newline != std::string::npos) {
            std::string line = reader.buffer.substr(0, newline);
            reader.buffer.erase(0, newline + 1);
            reader.scanned = 0;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            co_return line;
        }
        reader.scanned = reader.buffer.size();
        if (reader.at_end) {
            if (reader.buffer.empty())
                co_return std::nullopt;
            reader.scanned = 0;
            co_return std::exchange(reader.buffer, {});
        }
        auto [ec, size] = co_await reader.pipe->async_read_some(asio::buffer(reader.chunk),
                                                                asio::as_tuple(asio::use_awaitable));
        reader.buffer.append(reader.chunk.data(), size);
        if (ec == asio::error::operation_aborted)
            throw boost::system::system_error(ec);
        if (ec)
            reader.at_end = true;  // end of file, or the pipe broke: either way no more output
    }
}

// After the Child is dropped: keeps reading its pipes, discarding the output, so that a
// chatty process never blocks on a full pipe, until it closes them.
asio::awaitable<void> drain(std::shared_ptr<Child::Impl> impl, Stream stream) {
    auto& reader = impl->reader(stream);
    // A read still running for the dropped Child finishes first.
    while (reader.reading.load(std::memory_order_acquire))
        co_await sleep_for(20ms);
    ReadingMark mark(reader);
    reader.buffer.clear();
    while (!reader.at_end) {
        auto [ec, size] = co_await reader.pipe->async_read_some(asio::buffer(reader.chunk),
                                                                asio::as_tuple(asio::use_awaitable));
        if (ec)
            reader.at_end = true;
    }
}

struct SpawnResources {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    bool actions_ready = false, attributes_ready = false;
    std::vector<int> fds;  // every descriptor opened here; closed on return unless released
    ~SpawnResources() {
        if (actions_ready)
            posix_spawn_file_actions_destroy(&actions);
        if (attributes_ready)
            posix_spawnattr_destroy(&attributes);
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    int release(int fd) {
        for (int& held : fds)
            if (held == fd)
                held = -1;
        return fd;
    }
};

std::error_code last_error() {
    return std::error_code(errno, std::system_category());
}

}  // namespace

Child::Child(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

Child::Child(Child&& other) noexcept = default;

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        release();
        impl_ = std::move(other.impl_);
    }
    return *this;
}

Child::~Child() {
    release();
}

void Child::release() {
    if (!impl_)
        return;
    auto impl = std::move(impl_);
    {
        std::lock_guard lock(impl->stdin_mutex);
        close_fd(impl->stdin_fd);
    }
    // The exit watcher holds its own share and reaps the process whenever it ends.
    for (auto stream : {Stream::Stdout, Stream::Stderr})
        if (impl->reader(stream).pipe)
            spawn(impl->executor, drain(impl, stream), "process output drain");
}

int Child::pid() const {
    return impl_ ? impl_->pid : -1;
}

asio::awaitable<std::optional<std::string>> Child::read_line(Stream stream) {
    return read_line_from(impl_, stream);
}

namespace {

asio::awaitable<ExitStatus> wait_for_exit(std::shared_ptr<ExitWatch> exit) {
    co_await exit->exited.wait();
    std::lock_guard lock(exit->mutex);
    co_return *exit->status;
}

}  // namespace

asio::awaitable<ExitStatus> Child::wait() {
    return wait_for_exit(impl_->exit);
}

struct PipeReader::Impl {
    asio::posix::stream_descriptor pipe;
};

PipeReader::PipeReader(asio::any_io_executor executor, int fd)
    : impl_(std::make_unique<Impl>(Impl{asio::posix::stream_descriptor(executor, fd)})) {
    error_code ignored;
    impl_->pipe.non_blocking(true, ignored);
}

PipeReader::PipeReader(PipeReader&&) noexcept = default;
PipeReader& PipeReader::operator=(PipeReader&&) noexcept = default;
PipeReader::~PipeReader() = default;

namespace {

asio::awaitable<std::expected<std::size_t, std::error_code>> read_pipe(asio::posix::stream_descriptor& pipe,
                                                                       std::span<char> buffer) {
    auto [ec, size] = co_await pipe.async_read_some(asio::buffer(buffer.data(), buffer.size()),
                                                    asio::as_tuple(asio::use_awaitable));
    if (ec == asio::error::operation_aborted)
        throw boost::system::system_error(ec);
    if (ec == asio::error::eof)
        co_return std::size_t{0};
    if (ec)
        co_return std::unexpected(std::error_code(ec.value(), std::system_category()));
    co_return size;
}

}  // namespace

asio::awaitable<std::expected<std::size_t, std::error_code>> PipeReader::read_some(std::span<char> buffer) {
    return read_pipe(impl_->pipe, buffer);
}

std::optional<PipeReader> Child::take_stream(Stream stream) {
    auto& reader = impl_->reader(stream);
    if (!reader.pipe || reader.reading.load(std::memory_order_acquire) || !reader.buffer.empty())
        return std::nullopt;
    const int fd = reader.pipe->release();
    reader.pipe.reset();
    reader.at_end = true;
    return PipeReader(impl_->executor, fd);
}

std::optional<ExitStatus> Child::try_wait() const {
    std::lock_guard lock(impl_->exit->mutex);
    return impl_->exit->status;
}

bool Child::kill_group(int signal) {
    if (impl_->own_group)
        return ::kill(-impl_->pid, signal) == 0;
    // Without a group of its own the child shares ours: signal it alone, through its pidfd so
    // that a reused process id is never hit.
    return send_signal_by_pidfd(impl_->exit->pidfd.native_handle(), signal) == 0;
}

bool Child::write_stdin(std::string_view bytes) {
    std::lock_guard lock(impl_->stdin_mutex);
    if (impl_->stdin_fd < 0)
        return false;
    // A child that closed its end must give EPIPE here, not a SIGPIPE that ends the launcher:
    // block the signal on this thread and take back one that the write raised.
    sigset_t pipe_signal, previous;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    sigset_t pending;
    sigpending(&pending);
    const bool was_pending = sigismember(&pending, SIGPIPE);
    bool written = true;
    while (!bytes.empty()) {
        auto size = ::write(impl_->stdin_fd, bytes.data(), bytes.size());
        if (size < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EPIPE && !was_pending) {
                const timespec no_wait{0, 0};
                sigtimedwait(&pipe_signal, nullptr, &no_wait);
            }
            written = false;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(size));
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written;
}

void Child::close_stdin() {
    std::lock_guard lock(impl_->stdin_mutex);
    close_fd(impl_->stdin_fd);
}

namespace {

// The system takes C strings: an embedded NUL would silently cut an argument, and a name with
// "=" would set a different variable than the one asked for.
bool representable(const ProcessOptions& options) {
    auto clean = [](std::string_view text) { return text.find('\0') == std::string_view::npos; };
    if (options.program.empty() || !clean(options.program.native()) || !clean(options.working_dir.native()))
        return false;
    for (const auto& argument : options.args)
        if (!clean(argument))
            return false;
    if (options.environment)
        for (const auto& [name, value] : *options.environment)
            if (name.empty() || name.find('=') != std::string::npos || !clean(name) || !clean(value))
                return false;
    return true;
}

}  // namespace

std::expected<Child, std::error_code> spawn_process(asio::any_io_executor executor, ProcessOptions options) {
    if (!representable(options))
        return std::unexpected(std::make_error_code(std::errc::invalid_argument));
    SpawnResources resources;
    if (int rc = posix_spawn_file_actions_init(&resources.actions); rc != 0)
        return std::unexpected(std::error_code(rc, std::system_category()));
    resources.actions_ready = true;
    if (int rc = posix_spawnattr_init(&resources.attributes); rc != 0)
        return std::unexpected(std::error_code(rc, std::system_category()));
    resources.attributes_ready = true;

    // Each stream: the child's end is duplicated onto 0, 1 or 2; every descriptor made here is
    // close-on-exec, so nothing else leaks into the child.
    int parent_ends[3] = {-1, -1, -1};
    const Stdio modes[3] = {options.stdin_mode, options.stdout_mode, options.stderr_mode};
    for (int target = 0; target < 3; ++target) {
        int child_end = -1;
        switch (modes[target]) {
        case Stdio::Inherit:
            continue;
        case Stdio::Null:
            child_end = ::open("/dev/null", (target == 0 ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
            if (child_end < 0)
                return std::unexpected(last_error());
            resources.fds.push_back(child_end);
            break;
        case Stdio::Pipe: {
            int ends[2];
            if (::pipe2(ends, O_CLOEXEC) != 0)
                return std::unexpected(last_error());
            resources.fds.push_back(ends[0]);
            resources.fds.push_back(ends[1]);
            child_end = target == 0 ? ends[0] : ends[1];
            parent_ends[target] = target == 0 ? ends[1] : ends[0];
            break;
        }
        }
        if (int rc = posix_spawn_file_actions_adddup2(&resources.actions, child_end, target); rc != 0)
            return std::unexpected(std::error_code(rc, std::system_category()));
    }
    if (!options.working_dir.empty()) {
        if (int rc = posix_spawn_file_actions_addchdir_np(&resources.actions, options.working_dir.c_str()); rc != 0)
            return std::unexpected(std::error_code(rc, std::system_category()));
    }

    // The child starts with no blocked signals and SIGPIPE at its default, whatever this
    // process ignores or blocks on the spawning thread.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    sigset_t empty, defaults;
    sigemptyset(&empty);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&resources.attributes, &empty);
    posix_spawnattr_setsigdefault(&resources.attributes, &defaults);
    if (options.new_process_group) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&resources.attributes, 0);
    }
    posix_spawnattr_setflags(&resources.attributes, flags);

    const std::string program = options.program.string();
    std::vector<std::string> environment_entries;
    if (options.environment)
        for (const auto& [key, value] : *options.environment)
            environment_entries.push_back(key + "=" + value);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (auto& argument : options.args)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environment_entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    auto* environment = options.environment ? envp.data() : environ;
    const bool search_path = program.find('/') == std::string::npos;
    const int rc = search_path
        ? posix_spawnp(&pid, program.c_str(), &resources.actions, &resources.attributes, argv.data(), environment)
        : posix_spawn(&pid, program.c_str(), &resources.actions, &resources.attributes, argv.data(), environment);
    if (rc != 0)
        return std::unexpected(std::error_code(rc, std::system_category()));

    const int pidfd = open_pidfd(pid);
    if (pidfd < 0) {
        // Nothing can follow this child: end it rather than leave it untracked.
        const auto error = last_error();
        ::kill(options.new_process_group ? -pid : pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return std::unexpected(error);
    }

    auto impl = std::make_shared<Child::Impl>();
    impl->executor = executor;
    impl->pid = pid;
    impl->own_group = options.new_process_group;
    impl->exit = std::make_shared<ExitWatch>(executor, pidfd);
    if (parent_ends[0] >= 0)
        impl->stdin_fd = resources.release(parent_ends[0]);
    if (parent_ends[1] >= 0)
        impl->out.pipe.emplace(executor, resources.release(parent_ends[1]));
    if (parent_ends[2] >= 0)
        impl->err.pipe.emplace(executor, resources.release(parent_ends[2]));
    // The child's ends close with `resources`, so our reads see the end when the child exits.
    spawn(executor, watch_exit(impl->exit, pid), "process exit watcher");
    return Child(std::move(impl));
}

}  // namespace zr_rt

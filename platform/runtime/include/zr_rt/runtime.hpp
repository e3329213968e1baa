// The async runtime: a pool of worker threads (8 MiB stacks) running one io_context, a
// separate pool for blocking work, spawned tasks with a panic boundary, and block_on.
#pragma once

#include <zr_rt/detail/event.hpp>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zr_rt {

namespace asio = boost::asio;
using Executor = asio::any_io_executor;

struct RuntimeOptions {
    unsigned workers = 0;                      // 0: the number of cores
    std::size_t stack_size = 8 * 1024 * 1024;  // worker stack, 8,388,608 bytes
    unsigned blocking_threads = 0;             // 0: max(8, 2 * cores)
};

class Runtime {
public:
    static std::expected<std::shared_ptr<Runtime>, std::string> create(RuntimeOptions options = {});

    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();

    Executor executor() const;           // the workers
    Executor blocking_executor() const;  // the blocking pool
    // Stops both pools and joins their threads; idempotent. Work not yet run is dropped. Called
    // on one of the runtime's own threads, it stops the pools and a helper thread does the
    // joining, so dropping the last handle from inside a task is safe.
    void shutdown();

    unsigned worker_count() const;
    unsigned blocking_thread_count() const;
    // True on one of this runtime's worker threads (where block_on would deadlock).
    bool on_worker_thread() const;

    struct Impl;

private:
    explicit Runtime(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;
};

// The process-wide runtime: set once at start-up; a second install is refused.
bool install(std::shared_ptr<Runtime> runtime);
std::shared_ptr<Runtime> current();  // null before install

// An exception escaping a spawned task is caught at the task boundary, counted and handed to
// the hook. The default hook logs at error level under "zr_rt".
using PanicHook = std::function<void(std::string_view task, std::string_view what)>;
void set_panic_hook(PanicHook hook);  // an empty hook restores the default
// The hook in place now (the default one when none was set), so that a new hook can run it too.
PanicHook panic_hook();
std::uint64_t panic_count();
// Counts a panic caught at some other boundary (a command, a callback from C) and hands it to
// the hook, as the task boundary does. Never throws.
void report_panic(std::string_view task, std::string_view what) noexcept;

namespace detail {

enum class TaskOutcome : int { Running, Finished, Cancelled, Panicked };

// The part of a task's shared state that does not depend on its value type.
class TaskCore : public std::enable_shared_from_this<TaskCore> {
public:
    explicit TaskCore(std::string name);
    virtual ~TaskCore();

    const std::string& name() const { return name_; }
    TaskOutcome outcome() const { return outcome_.load(std::memory_order_acquire); }
    bool cancel_requested() const { return cancel_requested_.load(std::memory_order_acquire); }
    void cancel();
    asio::awaitable<void> wait_done() const { return done_.wait(); }

    // Called once by the task boundary with the exception that ended the task, if any.
    void complete(std::exception_ptr error);

    struct Impl;
    std::unique_ptr<Impl> impl_;

private:
    std::string name_;
    std::atomic<TaskOutcome> outcome_{TaskOutcome::Running};
    std::atomic<bool> cancel_requested_{false};
    Event done_;
};

template <class T>
struct TaskState : TaskCore {
    using TaskCore::TaskCore;
    std::optional<T> value;
};

template <>
struct TaskState<void> : TaskCore {
    using TaskCore::TaskCore;
};

// Starts `body` on a strand of `executor` behind the panic boundary.
void start_task(Executor executor, asio::awaitable<void> body, std::shared_ptr<TaskCore> core);
// Runs `body` on the runtime's workers and waits on this thread; returns its exception.
std::exception_ptr block_on_erased(Runtime& runtime, asio::awaitable<void> body);
// Runs `work` on the blocking pool and resumes the caller on its own executor. The caller is
// resumed only after `work` has returned, even when it is cancelled meanwhile.
asio::awaitable<void> run_blocking(std::function<void()> work);
Executor current_executor_or_throw();

template <class T>
asio::awaitable<void> run_storing(asio::awaitable<T> task, std::shared_ptr<TaskState<T>> state) {
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
    } else {
        state->value.emplace(co_await std::move(task));
    }
}

template <class T>
asio::awaitable<std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>> join_task(
    std::shared_ptr<TaskState<T>> state) {
    if constexpr (std::is_void_v<T>) {
        if (!state)
            co_return false;
        co_await state->wait_done();
        co_return state->outcome() == TaskOutcome::Finished;
    } else {
        if (!state)
            co_return std::nullopt;
        co_await state->wait_done();
        if (state->outcome() != TaskOutcome::Finished)
            co_return std::nullopt;
        std::optional<T> value = std::move(state->value);
        state->value.reset();  // a second join gives nothing rather than a moved-from value
        co_return value;
    }
}

}  // namespace detail

// A handle to a spawned task. Dropping it leaves the task running (detached).
template <class T>
class JoinHandle {
public:
    using JoinResult = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

    JoinHandle() = default;  // an empty handle: join gives nothing, finished() is true
    explicit JoinHandle(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

    // Waits for the task. Empty (void: false) when it was cancelled or panicked. The value is
    // moved out: join once.
    asio::awaitable<JoinResult> join() { return detail::join_task<T>(state_); }
    // Requests cancellation; the task ends at its next await.
    void cancel() {
        if (state_)
            state_->cancel();
    }
    bool finished() const { return !state_ || state_->outcome() != detail::TaskOutcome::Running; }
    bool valid() const { return state_ != nullptr; }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

template <class T>
JoinHandle<T> spawn(Executor executor, asio::awaitable<T> task, std::string name = {}) {
    auto state = std::make_shared<detail::TaskState<T>>(std::move(name));
    detail::start_task(std::move(executor), detail::run_storing<T>(std::move(task), state), state);
    return JoinHandle<T>(std::move(state));
}

// Spawns on the installed runtime; throws std::logic_error when none is installed.
template <class T>
JoinHandle<T> spawn(asio::awaitable<T> task, std::string name = {}) {
    return spawn<T>(detail::current_executor_or_throw(), std::move(task), std::move(name));
}

// Runs f on the blocking pool (of the runtime whose thread calls this, else the installed one)
// and resumes the caller on its own executor; an exception from f is rethrown in the caller.
template <class F>
asio::awaitable<std::invoke_result_t<F>> spawn_blocking(F f) {
    using R = std::invoke_result_t<F>;
    std::exception_ptr error;
    if constexpr (std::is_void_v<R>) {
        co_await detail::run_blocking([&f, &error] {
            try {
                f();
            } catch (...) {
                error = std::current_exception();
            }
        });
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<R> result;
        co_await detail::run_blocking([&f, &error, &result] {
            try {
                result.emplace(f());
            } catch (...) {
                error = std::current_exception();
            }
        });
        if (error)
            std::rethrow_exception(error);
        co_return std::move(*result);
    }
}

// Start-up and tests: runs the task on the runtime's workers and waits for it on the calling
// thread; rethrows its exception. Called on one of the runtime's own workers it throws
// std::logic_error instead of deadlocking.
template <class T>
T block_on(Runtime& runtime, asio::awaitable<T> task) {
    if constexpr (std::is_void_v<T>) {
        if (auto error = detail::block_on_erased(runtime, std::move(task)))
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        if (auto error = detail::block_on_erased(runtime, detail::store_into(std::move(task), &result)))
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

}  // namespace zr_rt

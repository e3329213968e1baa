#include <zr_rt/runtime.hpp>
#include <zr_rt/blocking_pool.hpp>

#include <zr_log/log.hpp>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zr_rt {

namespace {

std::mutex g_mutex;
std::shared_ptr<Runtime> g_runtime;
PanicHook g_panic_hook;
std::atomic<std::uint64_t> g_panic_count{0};

// The runtime whose thread this is; spawn_blocking finds its pool through it.
struct ThreadRole {
    Runtime::Impl* runtime = nullptr;
    bool worker = false;
};
thread_local ThreadRole t_role;

std::string describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

void default_panic_hook(std::string_view task, std::string_view what) {
    ZR_ERROR("zr_rt", "the task panicked", {"panic", what}, {"task", task});
}

}  // namespace

void report_panic(std::string_view task, std::string_view what) noexcept {
    g_panic_count.fetch_add(1, std::memory_order_relaxed);
    try {
        auto hook = panic_hook();
        hook(task, what);
    } catch (...) {
        // A hook that throws must not take a worker thread down with it.
    }
}

struct Runtime::Impl {
    RuntimeOptions options;
    // Declared first, destroyed last: a task parked in blocking work may hold sockets and timers
    // of the workers, which must still exist when the blocking pool drops it.
    asio::io_context workers_io;
    asio::io_context blocking_io;
    asio::executor_work_guard<asio::io_context::executor_type> workers_guard{workers_io.get_executor()};
    asio::executor_work_guard<asio::io_context::executor_type> blocking_guard{blocking_io.get_executor()};
    std::mutex threads_mutex;
    std::vector<pthread_t> threads;
    unsigned worker_count = 0;
    unsigned blocking_count = 0;
    std::once_flag stop_once;

    Impl(RuntimeOptions options, unsigned workers)
        : options(options), workers_io(static_cast<int>(workers)) {}

    struct ThreadStart {
        Impl* impl;
        asio::io_context* io;
    };

    static void* thread_main(void* argument) {
        std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
        t_role = {start->impl, start->io == &start->impl->workers_io};
        // A handler that throws outside a task boundary is reported and the loop resumes.
        for (;;) {
            try {
                start->io->run();
                break;
            } catch (...) {
                report_panic("(runtime handler)", describe(std::current_exception()));
            }
        }
        return nullptr;
    }

    std::expected<void, std::string> start_thread(asio::io_context& io) {
        pthread_attr_t attributes;
        if (int rc = pthread_attr_init(&attributes); rc != 0)
            return std::unexpected(std::string("pthread_attr_init: ") + std::strerror(rc));
        struct AttrGuard {
            pthread_attr_t* attributes;
            ~AttrGuard() { pthread_attr_destroy(attributes); }
        } guard{&attributes};
        if (int rc = pthread_attr_setstacksize(&attributes, options.stack_size); rc != 0)
            return std::unexpected("cannot set a stack size of " + std::to_string(options.stack_size) +
                                   " bytes: " + std::strerror(rc));
        auto* start = new ThreadStart{this, &io};
        pthread_t thread;
        if (int rc = pthread_create(&thread, &attributes, &thread_main, start); rc != 0) {
            delete start;
            return std::unexpected(std::string("cannot create a runtime thread: ") + std::strerror(rc));
        }
        std::lock_guard lock(threads_mutex);
        threads.push_back(thread);
        return {};
    }

    static void stop_and_join(const std::shared_ptr<Impl>& impl) {
        bool first = false;
        std::call_once(impl->stop_once, [&] {
            first = true;
            impl->workers_guard.reset();
            impl->blocking_guard.reset();
            impl->workers_io.stop();
            impl->blocking_io.stop();
        });
        if (t_role.runtime == impl.get()) {
            // A thread cannot join itself: a helper joins them all once this one has returned
            // to its loop, and keeps the state alive until then.
            if (first)
                std::thread([impl] { impl->join_all(); }).detach();
            return;
        }
        impl->join_all();
    }

    void join_all() {
        std::lock_guard lock(threads_mutex);
        for (auto thread : threads)
            pthread_join(thread, nullptr);
        threads.clear();
    }
};

Runtime::Runtime(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

Runtime::~Runtime() {
    shutdown();
}

std::expected<std::shared_ptr<Runtime>, std::string> Runtime::create(RuntimeOptions options) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned workers = options.workers ? options.workers : cores;
    const unsigned blocking = options.blocking_threads ? options.blocking_threads : std::max(8u, 2 * cores);
    auto impl = std::make_shared<Impl>(options, workers);
    impl->worker_count = workers;
    impl->blocking_count = blocking;
    for (unsigned i = 0; i < workers; ++i) {
        if (auto started = impl->start_thread(impl->workers_io); !started) {
            Impl::stop_and_join(impl);
            return std::unexpected(started.error());
        }
    }
    for (unsigned i = 0; i < blocking; ++i) {
        if (auto started = impl->start_thread(impl->blocking_io); !started) {
            Impl::stop_and_join(impl);
            return std::unexpected(started.error());
        }
    }
    return std::shared_ptr<Runtime>(new Runtime(std::move(impl)));
}

Executor Runtime::executor() const {
    return impl_->workers_io.get_executor();
}

Executor Runtime::blocking_executor() const {
    return impl_->blocking_io.get_executor();
}

void Runtime::shutdown() {
    Impl::stop_and_join(impl_);
}

bool Runtime::on_worker_thread() const {
    return t_role.runtime == impl_.get() && t_role.worker;
}

unsigned Runtime::worker_count() const {
    return impl_->worker_count;
}

unsigned Runtime::blocking_thread_count() const {
    return impl_->blocking_count;
}

bool install(std::shared_ptr<Runtime> runtime) {
    std::lock_guard lock(g_mutex);
    if (g_runtime || !runtime)
        return false;
    g_runtime = std::move(runtime);
    return true;
}

std::shared_ptr<Runtime> current() {
    std::lock_guard lock(g_mutex);
    return g_runtime;
}

std::optional<Executor> calling_blocking_pool() {
    if (t_role.runtime)
        return Executor(t_role.runtime->blocking_io.get_executor());
    if (auto runtime = current())
        return runtime->blocking_executor();
    return std::nullopt;
}

void set_panic_hook(PanicHook hook) {
    std::lock_guard lock(g_mutex);
    g_panic_hook = std::move(hook);
}

PanicHook panic_hook() {
    std::lock_guard lock(g_mutex);
    if (g_panic_hook)
        return g_panic_hook;
    return &default_panic_hook;
}

std::uint64_t panic_count() {
    return g_panic_count.load(std::memory_order_relaxed);
}

namespace detail {

struct TaskCore::Impl {
    Executor strand;
    asio::cancellation_signal signal;
};

TaskCore::TaskCore(std::string name) : impl_(std::make_unique<Impl>()), name_(std::move(name)) {}

TaskCore::~TaskCore() = default;

void TaskCore::cancel() {
    if (cancel_requested_.exchange(true, std::memory_order_acq_rel))
        return;
    if (outcome() != TaskOutcome::Running)
        return;
    // The signal is not thread-safe: emit it on the task's own strand.
    asio::post(impl_->strand, [core = shared_from_this()] { core->impl_->signal.emit(asio::cancellation_type::terminal); });
}

void TaskCore::complete(std::exception_ptr error) {
    TaskOutcome outcome = TaskOutcome::Finished;
    if (error) {
        bool aborted = false;
        try {
            std::rethrow_exception(error);
        } catch (const boost::system::system_error& e) {
            aborted = e.code() == asio::error::operation_aborted;
        } catch (...) {
        }
        if (aborted && cancel_requested()) {
            outcome = TaskOutcome::Cancelled;
        } else {
            outcome = TaskOutcome::Panicked;
            report_panic(name_, describe(error));
        }
    }
    outcome_.store(outcome, std::memory_order_release);
    done_.set();
}

namespace {

asio::awaitable<void> guarded(asio::awaitable<void> body, std::shared_ptr<TaskCore> core) {
    // A cancel that came before the first step finds no operation to abort.
    if (core->cancel_requested())
        throw boost::system::system_error(asio::error::operation_aborted);
    co_await std::move(body);
}

}  // namespace

void start_task(Executor executor, asio::awaitable<void> body, std::shared_ptr<TaskCore> core) {
    core->impl_->strand = asio::make_strand(executor);
    auto& signal = core->impl_->signal;
    auto strand = core->impl_->strand;
    asio::co_spawn(strand, guarded(std::move(body), core),
                   asio::bind_cancellation_slot(signal.slot(), [core](std::exception_ptr error) {
                       core->complete(error);
                   }));
}

std::exception_ptr block_on_erased(Runtime& runtime, asio::awaitable<void> body) {
    if (runtime.on_worker_thread())
        throw std::logic_error("block_on was called on one of the runtime's own workers");
    std::promise<std::exception_ptr> promise;
    auto future = promise.get_future();
    // On a strand, like a spawned task, so that its timers and cancellations never race.
    asio::co_spawn(asio::make_strand(runtime.executor()), std::move(body),
                   [promise = std::move(promise)](std::exception_ptr error) mutable { promise.set_value(error); });
    try {
        return future.get();
    } catch (const std::future_error&) {
        // The runtime stopped and dropped the task before it finished.
        return std::make_exception_ptr(std::runtime_error("the runtime stopped before the task finished"));
    }
}

Executor current_executor_or_throw() {
    auto runtime = current();
    if (!runtime)
        throw std::logic_error("no runtime is installed");
    return runtime->executor();
}

asio::awaitable<void> run_blocking(std::function<void()> work) {
    Executor pool;
    if (t_role.runtime) {
        pool = t_role.runtime->blocking_io.get_executor();
    } else if (auto runtime = current()) {
        pool = runtime->blocking_executor();
    } else {
        throw std::logic_error("no runtime is installed");
    }
    // No cancellation slot is connected: the caller's frame holds what `work` refers to, so it
    // must not resume before `work` returns.
    auto initiate = [pool, work = std::move(work)](auto handler) mutable {
        auto resume_on = asio::get_associated_executor(handler);
        asio::post(pool, [work = std::move(work), resume_on, handler = std::move(handler)]() mutable {
            work();
            asio::post(resume_on, [handler = std::move(handler)]() mutable { std::move(handler)(); });
        });
    };
    co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(std::move(initiate), asio::use_awaitable);
}

}  // namespace detail

}  // namespace zr_rt

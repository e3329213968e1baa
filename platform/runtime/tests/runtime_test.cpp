#include <zr_rt/runtime.hpp>
#include <zr_rt/blocking_pool.hpp>
#include <zr_rt/time.hpp>

#include <zr_log/log.hpp>

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;

std::shared_ptr<zr_rt::Runtime> make_runtime(unsigned workers = 2, unsigned blocking = 2) {
    auto runtime = zr_rt::Runtime::create({.workers = workers, .blocking_threads = blocking});
    if (!runtime)
        throw std::runtime_error(runtime.error());
    return *runtime;
}

// Records panics for one test and restores the default hook afterwards.
class PanicRecorder {
public:
    PanicRecorder() {
        zr_rt::set_panic_hook([this](std::string_view task, std::string_view what) {
            std::lock_guard lock(mutex_);
            panics_.emplace_back(std::string(task) + ": " + std::string(what));
        });
    }
    ~PanicRecorder() { zr_rt::set_panic_hook({}); }
    std::vector<std::string> panics() {
        std::lock_guard lock(mutex_);
        return panics_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> panics_;
};

// Each level holds 16 KiB, so 256 levels need about 4 MiB: more than a 2 MiB stack holds.
int deep(int depth) {
    volatile char frame[16 * 1024];
    frame[0] = 1;
    frame[sizeof(frame) - 1] = frame[0];
    if (depth == 0)
        return frame[sizeof(frame) - 1];
    return deep(depth - 1) + frame[0];
}

std::size_t own_stack_size() {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    std::size_t size = 0;
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
    return size;
}

TEST(Runtime, WorkersHaveEightMebibyteStacksAndSurviveDeepRecursion) {
    auto runtime = make_runtime();
    const auto caller = std::this_thread::get_id();
    auto [stack, on_worker, levels] = zr_rt::block_on(*runtime,
        [](std::thread::id caller) -> asio::awaitable<std::tuple<std::size_t, bool, int>> {
            co_return std::tuple{own_stack_size(), std::this_thread::get_id() != caller, deep(256)};
        }(caller));
    EXPECT_EQ(stack, 8u * 1024 * 1024);
    EXPECT_TRUE(on_worker);
    EXPECT_EQ(levels, 257);
}

asio::awaitable<int> answer() {
    co_await zr_rt::sleep_for(1ms);
    co_return 42;
}

asio::awaitable<int> explode() {
    co_await zr_rt::sleep_for(1ms);
    throw std::runtime_error("boom");
}

TEST(Runtime, SpawnJoinsValuesAndVoidTasks) {
    auto runtime = make_runtime();
    zr_rt::block_on(*runtime, [](zr_rt::Executor executor) -> asio::awaitable<void> {
        auto value = zr_rt::spawn(executor, answer(), "answer");
        auto nothing = zr_rt::spawn(executor, zr_rt::sleep_for(1ms), "sleep");
        EXPECT_EQ(co_await value.join(), std::optional<int>(42));
        EXPECT_TRUE(co_await nothing.join());
        EXPECT_TRUE(value.finished());
    }(runtime->executor()));
}

TEST(Runtime, PanicReachesTheHookAndTheRuntimeKeepsRunning) {
    PanicRecorder recorder;
    auto runtime = make_runtime(1);  // one worker: it must survive
    const auto before = zr_rt::panic_count();
    auto result = zr_rt::block_on(*runtime, [](zr_rt::Executor executor) -> asio::awaitable<std::optional<int>> {
        co_return co_await zr_rt::spawn(executor, explode(), "exploder").join();
    }(runtime->executor()));
    EXPECT_EQ(result, std::nullopt);
    EXPECT_EQ(zr_rt::panic_count(), before + 1);
    EXPECT_EQ(recorder.panics(), std::vector<std::string>{"exploder: boom"});

    // A plain handler that throws outside any task is reported too, and the worker lives on.
    asio::post(runtime->executor(), [] { throw std::logic_error("stray"); });
    EXPECT_EQ(zr_rt::block_on(*runtime, answer()), 42);
    EXPECT_EQ(zr_rt::panic_count(), before + 2);

    // A hook that throws does not take the worker down either.
    zr_rt::set_panic_hook([](std::string_view, std::string_view) { throw std::runtime_error("hook"); });
    auto task = zr_rt::spawn(runtime->executor(), explode(), "again");
    EXPECT_EQ(zr_rt::block_on(*runtime, task.join()), std::nullopt);
    EXPECT_EQ(zr_rt::block_on(*runtime, answer()), 42);
}

TEST(Runtime, BlockOnRethrowsWithoutCountingAPanic) {
    auto runtime = make_runtime();
    const auto before = zr_rt::panic_count();
    EXPECT_THROW(zr_rt::block_on(*runtime, explode()), std::runtime_error);
    EXPECT_EQ(zr_rt::panic_count(), before);
}

TEST(Runtime, CancelEndsTheTaskAtItsNextAwait) {
    PanicRecorder recorder;
    auto runtime = make_runtime();
    std::atomic<int> after_cancel{0};
    auto stubborn = [](std::atomic<int>* after_cancel) -> asio::awaitable<void> {
        try {
            co_await zr_rt::sleep_for(10s);
        } catch (const boost::system::system_error&) {
        }
        // Swallowing the first abort does not help: the next await ends the task.
        co_await zr_rt::sleep_for(10s);
        ++*after_cancel;
    };
    const auto start = std::chrono::steady_clock::now();
    auto sleeping = zr_rt::spawn(runtime->executor(), zr_rt::sleep_for(10s), "sleeping");
    auto before_start = zr_rt::spawn(runtime->executor(), answer(), "cancelled at once");
    before_start.cancel();
    auto swallowing = zr_rt::spawn(runtime->executor(), stubborn(&after_cancel), "stubborn");
    std::this_thread::sleep_for(20ms);
    sleeping.cancel();
    swallowing.cancel();
    EXPECT_FALSE(zr_rt::block_on(*runtime, sleeping.join()));
    EXPECT_FALSE(zr_rt::block_on(*runtime, swallowing.join()));
    EXPECT_EQ(zr_rt::block_on(*runtime, before_start.join()), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(after_cancel, 0);
    EXPECT_TRUE(recorder.panics().empty());
}

TEST(Runtime, DroppedHandleLeavesTheTaskRunning) {
    auto runtime = make_runtime();
    zr_rt::CancelSignal done;
    zr_rt::spawn(runtime->executor(), [](zr_rt::CancelSignal done) -> asio::awaitable<void> {
        co_await zr_rt::sleep_for(20ms);
        done.fire();
    }(done), "detached");
    zr_rt::block_on(*runtime, done.wait());
    EXPECT_TRUE(done.fired());
}

TEST(Runtime, BlockingWorkDoesNotStallWorkers) {
    auto runtime = make_runtime(1, 2);
    auto order = zr_rt::block_on(*runtime, [](zr_rt::Executor executor) -> asio::awaitable<std::vector<std::string>> {
        auto log = std::make_shared<std::vector<std::string>>();
        auto mutex = std::make_shared<std::mutex>();
        auto note = [log, mutex](std::string what) {
            std::lock_guard lock(*mutex);
            log->push_back(std::move(what));
        };
        const auto worker = std::this_thread::get_id();
        auto slow = zr_rt::spawn(executor, [](auto note, std::thread::id worker) -> asio::awaitable<void> {
            auto ran_on = co_await zr_rt::spawn_blocking([] {
                std::this_thread::sleep_for(300ms);
                return std::this_thread::get_id();
            });
            EXPECT_NE(ran_on, worker);
            EXPECT_EQ(std::this_thread::get_id(), worker);  // resumed on the worker
            note("blocking");
        }(note, worker), "slow");
        auto quick = zr_rt::spawn(executor, [](auto note) -> asio::awaitable<void> {
            co_await zr_rt::sleep_for(10ms);
            note("timer");
        }(note), "quick");
        co_await quick.join();
        co_await slow.join();
        co_return *log;
    }(runtime->executor()));
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "blocking"}));
}

TEST(Runtime, SpawnBlockingRethrowsInTheCaller) {
    auto runtime = make_runtime();
    auto what = zr_rt::block_on(*runtime, []() -> asio::awaitable<std::string> {
        try {
            co_await zr_rt::spawn_blocking([] { throw std::runtime_error("disk on fire"); });
        } catch (const std::runtime_error& e) {
            co_return e.what();
        }
        co_return "no exception";
    }());
    EXPECT_EQ(what, "disk on fire");
}

TEST(Runtime, InstallsOnceAndSpawnsOnTheInstalledRuntime) {
    auto runtime = make_runtime();
    if (!zr_rt::current()) {
        EXPECT_TRUE(zr_rt::install(runtime));
    }
    EXPECT_FALSE(zr_rt::install(make_runtime(1, 1)));
    auto installed = zr_rt::current();
    ASSERT_TRUE(installed);
    auto handle = zr_rt::spawn(answer(), "on current");
    EXPECT_EQ(zr_rt::block_on(*installed, handle.join()), std::optional<int>(42));
}

// Code on a runtime's threads reaches that runtime's pool, also when another runtime is
// installed; a thread of no runtime reaches the installed one's, if any.
TEST(Runtime, CallingBlockingPoolIsTheCallersRuntimesPool) {
    auto runtime = make_runtime();
    auto from_worker = zr_rt::block_on(*runtime, []() -> asio::awaitable<std::optional<zr_rt::Executor>> {
        co_return zr_rt::calling_blocking_pool();
    }());
    ASSERT_TRUE(from_worker);
    EXPECT_TRUE(*from_worker == runtime->blocking_executor());
    auto from_pool = zr_rt::block_on(*runtime, zr_rt::spawn_blocking([] { return zr_rt::calling_blocking_pool(); }));
    ASSERT_TRUE(from_pool);
    EXPECT_TRUE(*from_pool == runtime->blocking_executor());

    auto from_outside = zr_rt::calling_blocking_pool();
    if (auto installed = zr_rt::current()) {
        ASSERT_TRUE(from_outside);
        EXPECT_TRUE(*from_outside == installed->blocking_executor());
        EXPECT_FALSE(*from_outside == runtime->blocking_executor());
    } else {
        EXPECT_FALSE(from_outside);
    }
}

TEST(Runtime, ShutdownIsIdempotent) {
    auto runtime = make_runtime();
    zr_rt::spawn(runtime->executor(), zr_rt::sleep_for(10s), "left behind");
    runtime->shutdown();
    runtime->shutdown();
}

TEST(Runtime, LastHandleDroppedInsideATaskShutsDownCleanly) {
    zr_rt::CancelSignal dropped;
    {
        auto runtime = make_runtime();
        zr_rt::spawn(runtime->executor(), [](std::shared_ptr<zr_rt::Runtime> runtime, zr_rt::CancelSignal dropped)
            -> asio::awaitable<void> {
            co_await zr_rt::sleep_for(10ms);
            runtime.reset();  // the last handle: the runtime is destroyed on its own worker
            dropped.fire();
        }(runtime, dropped), "owner");
    }
    for (int i = 0; i < 300 && !dropped.fired(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(dropped.fired());
}

TEST(Runtime, RefusesImpossibleOptionsAndBlockOnFromItsOwnWorker) {
    auto tiny = zr_rt::Runtime::create({.workers = 1, .stack_size = 1, .blocking_threads = 1});
    EXPECT_FALSE(tiny);
    auto runtime = make_runtime(1);
    EXPECT_FALSE(runtime->on_worker_thread());
    auto refused = zr_rt::block_on(*runtime, [](zr_rt::Runtime* runtime) -> asio::awaitable<bool> {
        EXPECT_TRUE(runtime->on_worker_thread());
        try {
            zr_rt::block_on(*runtime, answer());
        } catch (const std::logic_error&) {
            co_return true;
        }
        co_return false;
    }(runtime.get()));
    EXPECT_TRUE(refused);
}

TEST(Runtime, CancelDuringBlockingWorkWaitsForTheWorkThenEnds) {
    auto runtime = make_runtime();
    std::atomic<bool> work_done{false};
    std::atomic<bool> went_on{false};
    auto task = zr_rt::spawn(runtime->executor(), [](std::atomic<bool>* work_done, std::atomic<bool>* went_on)
        -> asio::awaitable<void> {
        co_await zr_rt::spawn_blocking([work_done] {
            std::this_thread::sleep_for(100ms);
            *work_done = true;
        });
        co_await zr_rt::sleep_for(10s);
        *went_on = true;
    }(&work_done, &went_on), "blocking");
    std::this_thread::sleep_for(20ms);
    task.cancel();
    EXPECT_FALSE(zr_rt::block_on(*runtime, task.join()));
    EXPECT_TRUE(work_done);  // the caller's frame outlived the work that refers to it
    EXPECT_FALSE(went_on);
}

TEST(Runtime, DefaultPanicHookLogsAndANewHookCanChainToIt) {
    struct Capture : zr_log::Sink {
        std::mutex mutex;
        std::vector<std::string> lines;
        void write(const zr_log::Record& record) override {
            std::lock_guard lock(mutex);
            lines.push_back(zr_log::format_line(record));
        }
    };
    auto capture = std::make_shared<Capture>();
    auto previous = zr_log::sink();
    zr_log::set_sink(capture);
    std::atomic<int> chained{0};
    zr_rt::set_panic_hook([&chained, before = zr_rt::panic_hook()](std::string_view task, std::string_view what) {
        ++chained;
        before(task, what);
    });
    auto runtime = make_runtime();
    auto task = zr_rt::spawn(runtime->executor(), explode(), "exploder");
    zr_rt::block_on(*runtime, task.join());
    // Another boundary reports through the same hook and count.
    const auto count = zr_rt::panic_count();
    zr_rt::report_panic("command", "bad");
    EXPECT_EQ(zr_rt::panic_count(), count + 1);
    zr_rt::set_panic_hook({});
    zr_log::set_sink(previous);
    EXPECT_EQ(chained, 2);
    std::lock_guard lock(capture->mutex);
    ASSERT_EQ(capture->lines.size(), 2u);
    EXPECT_NE(capture->lines[0].find("zr_rt: the task panicked"), std::string::npos) << capture->lines[0];
    EXPECT_NE(capture->lines[0].find("panic=boom"), std::string::npos) << capture->lines[0];
    EXPECT_NE(capture->lines[0].find("task=exploder"), std::string::npos) << capture->lines[0];
}

}  // namespace

#include <zr_rt/runtime.hpp>
#include <zr_rt/time.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>

namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;

std::shared_ptr<zr_rt::Runtime> make_timer_runtime() {
    return *zr_rt::Runtime::create({.workers = 2, .blocking_threads = 2});
}

asio::awaitable<std::string> after(std::chrono::milliseconds delay, std::string value) {
    co_await zr_rt::sleep_for(delay);
    co_return value;
}

// Counts how its run ended, so a test can see that a loser was cancelled and has ended.
struct Ends {
    std::atomic<int> finished{0};
    std::atomic<int> unwound{0};
};

asio::awaitable<int> tracked(std::chrono::milliseconds delay, Ends* ends) {
    struct Unwind {
        Ends* ends;
        ~Unwind() { ++ends->unwound; }
    } unwind{ends};
    co_await zr_rt::sleep_for(delay);
    ++ends->finished;
    co_return 7;
}

asio::awaitable<int> fail_after(std::chrono::milliseconds delay) {
    co_await zr_rt::sleep_for(delay);
    throw std::runtime_error("failed");
}

TEST(Time, TimeoutGivesTheValueOrCancelsTheTask) {
    auto runtime = make_timer_runtime();
    Ends in_time, too_slow;
    EXPECT_EQ(zr_rt::block_on(*runtime, zr_rt::timeout(1s, tracked(5ms, &in_time))), std::optional<int>(7));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(zr_rt::block_on(*runtime, zr_rt::timeout(20ms, tracked(10s, &too_slow))), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // The slow task has ended by the time timeout returns, without reaching its end.
    EXPECT_EQ(too_slow.unwound, 1);
    EXPECT_EQ(too_slow.finished, 0);
    EXPECT_TRUE(zr_rt::block_on(*runtime, zr_rt::timeout(1s, zr_rt::sleep_for(1ms))));
    EXPECT_FALSE(zr_rt::block_on(*runtime, zr_rt::timeout(5ms, zr_rt::sleep_for(10s))));
}

TEST(Time, TimeoutPassesOnTheTaskError) {
    auto runtime = make_timer_runtime();
    EXPECT_THROW(zr_rt::block_on(*runtime, zr_rt::timeout(1s, fail_after(1ms))), std::runtime_error);
}

TEST(Time, SelectTakesTheFirstAndCancelsTheOther) {
    auto runtime = make_timer_runtime();
    Ends loser;
    auto first = zr_rt::block_on(*runtime, zr_rt::select(after(5ms, "quick"), tracked(10s, &loser)));
    ASSERT_EQ(first.index(), 0u);
    EXPECT_EQ(std::get<0>(first), "quick");
    EXPECT_EQ(loser.unwound, 1);
    EXPECT_EQ(loser.finished, 0);

    auto second = zr_rt::block_on(*runtime, zr_rt::select(after(10s, "slow"), after(5ms, "quick")));
    ASSERT_EQ(second.index(), 1u);
    EXPECT_EQ(std::get<1>(second), "quick");

    // An error that comes first wins the race.
    EXPECT_THROW(zr_rt::block_on(*runtime, zr_rt::select(fail_after(1ms), after(10s, "slow"))), std::runtime_error);
}

TEST(Time, CancelSignalWakesEveryWaiterOnce) {
    auto runtime = make_timer_runtime();
    zr_rt::CancelSignal signal;
    std::vector<zr_rt::JoinHandle<void>> waiters;
    for (int i = 0; i < 5; ++i)
        waiters.push_back(zr_rt::spawn(runtime->executor(), signal.wait(), "waiter"));
    std::this_thread::sleep_for(10ms);
    for (auto& waiter : waiters)
        EXPECT_FALSE(waiter.finished());
    EXPECT_FALSE(signal.fired());
    signal.fire();
    signal.fire();
    EXPECT_TRUE(signal.fired());
    for (auto& waiter : waiters)
        EXPECT_TRUE(zr_rt::block_on(*runtime, waiter.join()));
    // A wait after the fire returns at once; a copy shares the signal.
    auto copy = signal;
    EXPECT_TRUE(zr_rt::block_on(*runtime, zr_rt::timeout(1s, copy.wait())));
}

TEST(Time, CancelledWaiterOnASignalEnds) {
    auto runtime = make_timer_runtime();
    zr_rt::CancelSignal never;
    auto waiter = zr_rt::spawn(runtime->executor(), never.wait(), "waiter");
    std::this_thread::sleep_for(10ms);
    waiter.cancel();
    EXPECT_FALSE(zr_rt::block_on(*runtime, waiter.join()));
    // A race against a signal: the signal wins once fired, the other branch is cancelled.
    zr_rt::CancelSignal stop;
    auto raced = zr_rt::spawn(runtime->executor(), zr_rt::select(after(10s, "work"), [](zr_rt::CancelSignal stop) -> asio::awaitable<bool> {
        co_await stop.wait();
        co_return true;
    }(stop)), "raced");
    std::this_thread::sleep_for(10ms);
    stop.fire();
    auto result = zr_rt::block_on(*runtime, raced.join());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->index(), 1u);
}


// A wait that loses a race must let go of its frame: nothing may stay parked on the signal,
// holding the frame (and what it holds) alive past the race or past the runtime.
TEST(Time, WaitThatLosesARaceLeavesNothingBehind) {
    std::weak_ptr<int> held_by_loser;
    zr_rt::CancelSignal signal;
    {
        auto runtime = make_timer_runtime();
        auto probe = std::make_shared<int>(0);
        held_by_loser = probe;
        auto waits = [](zr_rt::CancelSignal signal, std::shared_ptr<int>) -> asio::awaitable<std::string> {
            co_await signal.wait();
            co_return "signal";
        };
        for (int i = 0; i < 20; ++i) {
            // Sometimes the other side wins before the wait has even been parked.
            auto quick = i % 2 ? after(0ms, "work") : after(2ms, "work");
            auto won = zr_rt::block_on(*runtime, zr_rt::select(std::move(quick), waits(signal, probe)));
            ASSERT_EQ(won.index(), 0u);
        }
        probe.reset();
        EXPECT_TRUE(held_by_loser.expired());
    }
    EXPECT_TRUE(held_by_loser.expired());
    EXPECT_FALSE(signal.fired());
}


// A wait still parked when its runtime goes away is dropped with the runtime: its frame is
// freed then, and firing the signal afterwards touches nothing of the runtime.
TEST(Time, WaitParkedWhenTheRuntimeStopsIsDroppedWithIt) {
    std::weak_ptr<int> held_by_waiter;
    zr_rt::CancelSignal signal;
    {
        auto runtime = make_timer_runtime();
        auto probe = std::make_shared<int>(0);
        held_by_waiter = probe;
        auto waits = [](zr_rt::CancelSignal signal, std::shared_ptr<int>) -> asio::awaitable<void> {
            co_await signal.wait();
        };
        auto waiter = zr_rt::spawn(runtime->executor(), waits(signal, std::move(probe)), "parked");
        std::this_thread::sleep_for(10ms);
        EXPECT_FALSE(waiter.finished());
    }
    EXPECT_TRUE(held_by_waiter.expired());
    signal.fire();
    EXPECT_TRUE(signal.fired());
}

}  // namespace

#include "commands/library/jobs.hpp"
#include "commands/modrinth/jobs.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include <atomic>
#include <chrono>
#include <thread>

#include "support.hpp"
#include "zr_rt/runtime.hpp"

namespace {

using namespace zorvanta_launcher_lib::commands;
namespace asio = boost::asio;

TEST(JobTable, SecondJobUnderOneIdStopsTheFirstAndOutlivesIt) {
    int changes = 0;
    auto table = std::make_shared<modrinth::ContentJobs>([&] { ++changes; });
    auto first = std::make_unique<JobGuard>(table->begin("install-1"));
    auto second = std::make_unique<JobGuard>(table->begin("install-1"));
    EXPECT_TRUE(first->token().is_cancelled());
    EXPECT_FALSE(second->token().is_cancelled());
    // The older job ends later: the newer job's entry stays.
    first.reset();
    EXPECT_TRUE(table->busy());
    table->cancel("install-1");
    EXPECT_TRUE(second->token().is_cancelled());
    EXPECT_TRUE(table->busy());  // the entry goes when the job ends
    second.reset();
    EXPECT_FALSE(table->busy());
    EXPECT_EQ(changes, 4);
}

TEST(JobTable, CancellingAnUnknownIdChangesNothing) {
    auto table = std::make_shared<library::LibraryJobs>();
    auto job = table->begin("backup");
    auto child = job.token().child();
    table->cancel("other");
    EXPECT_FALSE(job.token().is_cancelled());
    table->cancel("backup");
    EXPECT_TRUE(child.is_cancelled());
    EXPECT_TRUE(job.token().child().is_cancelled());
}

TEST(JobTable, InstanceLocksAreSharedPerInstance) {
    auto table = std::make_shared<library::LibraryJobs>();
    auto a = table->instance_lock("main");
    EXPECT_EQ(a, table->instance_lock("main"));
    EXPECT_NE(a, table->instance_lock("other"));
    auto content = std::make_shared<modrinth::ContentJobs>();
    EXPECT_NE(a, content->instance_lock("main"));  // the tables do not exclude each other
}

TEST(InstanceLock, WaitersRunInArrivalOrderAndACancelledWaiterLeaves) {
    auto runtime = zr_rt::Runtime::create({2, 8 * 1024 * 1024, 2});
    ASSERT_TRUE(runtime);
    auto table = std::make_shared<modrinth::ContentJobs>();
    auto lock = table->instance_lock("main");
    ASSERT_TRUE(lock->try_lock_for_test());

    std::mutex mutex;
    std::vector<int> order;
    auto worker = [&](int n) -> asio::awaitable<void> {
        auto guard = co_await lock->lock();
        std::lock_guard hold(mutex);
        order.push_back(n);
    };
    auto one = zr_rt::spawn((*runtime)->executor(), worker(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto two = zr_rt::spawn((*runtime)->executor(), worker(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto three = zr_rt::spawn((*runtime)->executor(), worker(3));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    two.cancel();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        std::lock_guard hold(mutex);
        EXPECT_TRUE(order.empty());
    }
    lock->unlock_for_test();
    zr_rt::block_on(**runtime, [&]() -> asio::awaitable<void> {
        co_await one.join();
        co_await three.join();
    }());
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    // Free again.
    EXPECT_TRUE(lock->try_lock_for_test());
    lock->unlock_for_test();
}

TEST(CancelToken, WaitReturnsOnCancel) {
    auto runtime = zr_rt::Runtime::create({1, 8 * 1024 * 1024, 1});
    ASSERT_TRUE(runtime);
    CancelToken token;
    auto child = token.child();
    // The token is a parameter, so that it lives in the coroutine's frame: a lambda's captures
    // would go with the lambda at the end of this statement, while the task still runs.
    auto wait_for = [](CancelToken token) -> asio::awaitable<void> { co_await token.wait(); };
    auto waiter = zr_rt::spawn((*runtime)->executor(), wait_for(child));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(waiter.finished());
    token.cancel();
    EXPECT_TRUE(zr_rt::block_on(**runtime, waiter.join()));
}

}  // namespace

// A runtime for tests that run coroutines: four workers and eight blocking threads, shut down
// when the test ends.
//
//   zr_testkit::TestRuntime rt;
//   auto result = rt.run(load_instance(folder, "a"));
#pragma once

#include <memory>

#include "zr_rt/runtime.hpp"

namespace zr_testkit {

struct TestRuntime {
    std::shared_ptr<zr_rt::Runtime> runtime;
    TestRuntime() {
        zr_rt::RuntimeOptions options;
        options.workers = 4;
        options.blocking_threads = 8;
        runtime = zr_rt::Runtime::create(options).value();
    }
    ~TestRuntime() { runtime->shutdown(); }
    TestRuntime(const TestRuntime&) = delete;
    TestRuntime& operator=(const TestRuntime&) = delete;
    template <class T>
    T run(boost::asio::awaitable<T> task) {
        return zr_rt::block_on(*runtime, std::move(task));
    }
};

}  // namespace zr_testkit

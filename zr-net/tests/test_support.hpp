// Small helpers of the network library's tests: a runtime to run coroutines on, and a
// temporary folder removed at the end.
#pragma once

#include <zr_rt/runtime.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zr_net_test {

struct Runtime {
    std::shared_ptr<zr_rt::Runtime> runtime;
    Runtime() {
        zr_rt::RuntimeOptions options;
        options.workers = 4;
        options.blocking_threads = 8;
        runtime = zr_rt::Runtime::create(options).value();
    }
    ~Runtime() { runtime->shutdown(); }
    template <class T>
    T run(boost::asio::awaitable<T> task) {
        return zr_rt::block_on(*runtime, std::move(task));
    }
};

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zr-net-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace zr_net_test

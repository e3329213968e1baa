// Small helpers of the network library's tests: a runtime to run coroutines on.
#pragma once

#include <zr_rt/runtime.hpp>
#include <zr_testkit/temp_dir.hpp>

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

using zr_testkit::TempDir;

}  // namespace zr_net_test

#include "zr_net/client.hpp"

namespace zr_net_test {

// A client for loopback tests: short time-outs, the given retries.
inline zr_net::client::HttpClient make_client(
    std::uint32_t retries, zr_net::client::RedirectPolicy redirects = zr_net::client::RedirectPolicy::limited(10),
    std::filesystem::path ca_file = {}, std::chrono::milliseconds read_timeout = std::chrono::seconds(5)) {
    zr_net::client::ClientConfig config;
    config.user_agent = zr_net::client::launcher_user_agent("0.0.0-test", "https://zorvanta.invalid");
    config.connect_timeout = std::chrono::seconds(2);
    config.read_timeout = read_timeout;
    config.retries = retries;
    config.extra_ca_file = std::move(ca_file);
    return zr_net::client::HttpClient::create(config, redirects).value();
}

}  // namespace zr_net_test

// Small helpers of the network library's tests: a runtime to run coroutines on.
#pragma once

#include <zr_rt/runtime.hpp>
#include <zr_testkit/runtime.hpp>
#include <zr_testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zr_net_test {

using Runtime = zr_testkit::TestRuntime;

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

#include "zr_net/hash.hpp"

#include <fstream>
#include <string_view>

namespace zr_net_test {

inline std::string sha1_of(std::string_view bytes) {
    zr_net::hash::Hasher hasher(zr_net::hash::HashKind::Sha1);
    hasher.update(bytes);
    return zr_net::hash::hex_digest(std::move(hasher));
}

// Bytes that differ from position to position, so that a shifted or repeated piece shows.
inline std::string content(std::size_t size, char seed = 'a') {
    std::string out(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<char>(seed + (i * 7 + i / 251) % 26);
    return out;
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace zr_net_test

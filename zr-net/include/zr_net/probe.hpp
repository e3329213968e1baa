// Connectivity probes of the troubleshooter: whether an address answers, how fast, with which
// status and server clock, and why it does not when it does not. A probe is one attempt that
// reads no body; it never fails as a whole.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_net/client.hpp"
#include "zr_net/error.hpp"

namespace zr_net::request {
struct Request;
}

namespace zr_net::probe {

// How a probe ended; the numbers are the stored values.
enum class ProbeClass : std::uint16_t { Answered = 0, Dns = 1, Timeout = 2, Refused = 3, Tls = 4, Other = 5 };

std::string_view to_string(ProbeClass value);

struct ProbeResult {
    // From just before the request went out until the answer's head or the failure.
    std::chrono::nanoseconds latency{0};
    // This computer's clock when the probe ended.
    std::chrono::system_clock::time_point local_time{};
    // The answer's "Date" header, seconds since 1970-01-01 UTC.
    std::optional<std::int64_t> server_time;
    ProbeClass probe_class = ProbeClass::Other;
    // The HTTP status; only meaningful when the probe was answered.
    std::uint16_t status = 0;
};

// One error in a failure's chain of causes, as the classification reads it.
struct ProbeSource {
    std::string text;                    // lower-cased
    std::optional<int> os_code;          // the operating system's error number
    std::optional<std::string> io_kind;  // "timed out", "connection refused", ...
};

// Classifies a chain of causes; `client_timeout` is the HTTP client's own time-out verdict.
ProbeClass classify_sources(bool client_timeout, const std::vector<ProbeSource>& sources);
// The client's failure turned into its chain of causes, then classified.
ProbeClass classify_error(const error::TransportError& failure);

// The fixed date form of RFC 7231 ("Sun, 06 Nov 1994 08:49:37 GMT"), strictly; seconds since
// 1970-01-01 UTC.
std::optional<std::int64_t> parse_http_date(std::string_view text);

// Sends the request once with `timeout` over the whole exchange up to the answer's head.
boost::asio::awaitable<ProbeResult> probe_request(const client::HttpClient& client, request::Request request,
                                                  std::chrono::milliseconds timeout);
// A HEAD (or, with `use_get`, a GET whose body is dropped) over the shared client.
boost::asio::awaitable<ProbeResult> check_reachable(const client::HttpClient& client, std::string url,
                                                    std::chrono::milliseconds timeout, bool use_get);
// A HEAD over a client of its own that follows no redirects and sends `user_agent`.
boost::asio::awaitable<ProbeResult> check_without_redirects(std::string user_agent, std::string url,
                                                            std::chrono::milliseconds timeout,
                                                            std::filesystem::path extra_ca_file = {});

// Every address at once, HEAD with a 4-second time-out; one result per address, in order.
boost::asio::awaitable<std::vector<ProbeResult>> probe_targets(const client::HttpClient& client,
                                                               std::vector<std::string> urls);

inline constexpr std::chrono::milliseconds probe_timeout{4000};

// Where the internet check looks. The hosts are settings, so tests point them at loopback
// stand-ins; the paths are fixed.
struct InternetTargets {
    std::string content_origin = "https://content.zorvanta.gg";  // the maker's content server
    std::string website_origin = "https://zorvanta.gg";          // the maker's website
    std::string metadata_origin = "https://piston-meta.mojang.com";
    // The content server over plain HTTP: its "Date" header arrives even when TLS fails.
    std::string plain_content_origin = "http://content.zorvanta.gg";
};

// The three HTTPS targets in their fixed order, and the plain one.
std::vector<std::string> internet_https_urls(const InternetTargets& targets);
std::string internet_plain_url(const InternetTargets& targets);

struct InternetProbes {
    std::vector<ProbeResult> https;
    std::vector<ProbeResult> plain;
};

// The HTTPS probes (at once, over the shared client) and the plain probe (its own client, no
// redirects), run together.
boost::asio::awaitable<InternetProbes> check_internet(const client::HttpClient& client, InternetTargets targets,
                                                      std::string user_agent);

}  // namespace zr_net::probe

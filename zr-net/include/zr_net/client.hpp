// The shared HTTP client: one connection pool driven by a background thread, GET requests
// with retries, backoff and Retry-After, whole-body reads with a memory cap, and a walk over
// mirrors for JSON documents.
#pragma once

#include "zr_net/cancel.hpp"
#include "zr_net/error.hpp"

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zr_net::request {
struct Request;
}

namespace zr_net::client {

using error::DownloadError;

// Bodies read whole into memory never grow past this.
inline constexpr std::uint64_t default_body_limit = 64ull * 1024 * 1024;

struct ClientConfig {
    std::string user_agent;
    std::chrono::milliseconds connect_timeout{10'000};
    // Longest silence while waiting for the answer or between two reads of a body.
    std::chrono::milliseconds read_timeout{30'000};
    std::uint32_t retries = 3;
    // How long a pooled connection may sit unused and still carry a later request; an older
    // one is closed and a new one opened. Whole seconds.
    std::chrono::seconds pool_idle_timeout{60};
    // A further trusted certificate authority (PEM) besides the system's, for stand-in
    // servers; verification itself is never switched off.
    std::filesystem::path extra_ca_file;
    std::uint64_t body_limit = default_body_limit;
};

struct RedirectPolicy {
    enum class Kind : std::uint8_t { Limited, None };
    Kind kind = Kind::Limited;
    std::uint32_t limit = 10;

    static RedirectPolicy limited(std::uint32_t n) { return {Kind::Limited, n}; }
    static RedirectPolicy none() { return {Kind::None, 0}; }
};

// "ZorvantaLauncher/{version} (+{website})".
std::string launcher_user_agent(std::string_view version, std::string_view website);

namespace detail {
class Engine;
struct Transfer;
struct TransferGroup;
}  // namespace detail

// An answer whose head has arrived; the body is read chunk by chunk. Dropping it stops the
// transfer.
class Response {
public:
    Response(Response&&) noexcept;
    Response& operator=(Response&&) noexcept;
    ~Response();

    std::uint16_t status() const;
    // The value of the named header (case-insensitive), the last one when repeated.
    std::optional<std::string> header(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& headers() const;
    // The body's length as the server declared it, for a body that is not content-encoded.
    std::optional<std::uint64_t> content_length() const;
    // The address that answered, after redirects.
    const std::string& url() const;

    // The next piece of the body; an empty optional at its end. When the token given to
    // `send` fires, the wait ends with an error and the caller looks at its token.
    boost::asio::awaitable<std::expected<std::optional<std::vector<std::uint8_t>>, error::TransportError>>
    next_chunk();
    // Hands back a piece's memory once its bytes are used, for the pieces of later bodies.
    void recycle(std::vector<std::uint8_t> buffer) const;

private:
    friend class HttpClient;
    explicit Response(std::shared_ptr<detail::Transfer> transfer);
    std::shared_ptr<detail::Transfer> transfer_;
};

class HttpClient {
public:
    static std::expected<HttpClient, DownloadError> create(ClientConfig config, RedirectPolicy redirects);

    // Default retries of requests made through this client.
    std::uint32_t retries = 3;
    // Whether a download keeps its partial file after a broken or cancelled transfer.
    bool keep_partial = false;

    const ClientConfig& config() const;

    // A copy of this client whose transfers run at most `limit` at once: those beyond wait
    // inside the client and start as soon as one of them ends, without waiting for the
    // caller's threads, so a set can keep its next requests queued behind the running ones.
    // Copies made from the copy share its limit.
    HttpClient with_transfer_limit(std::size_t limit) const;

    // One GET without retries. `range_from` above 0 asks for the rest of a file from that
    // offset, uncompressed. A transport failure comes back as the library's error. A given
    // stop token ends the wait for the head and every wait for the body once it fires (an
    // error the caller tells apart by looking at its token), without a race of coroutines
    // per wait.
    boost::asio::awaitable<std::expected<Response, error::TransportError>> send(
        std::string url, std::uint64_t range_from = 0, const download::CancelToken* stop = nullptr) const;
    // One request of any method, with its headers, body and time limit (zr_net/request.hpp);
    // no retries.
    boost::asio::awaitable<std::expected<Response, error::TransportError>> send(const request::Request& request) const;

private:
    // Starts a prepared transfer and waits for the answer's head.
    boost::asio::awaitable<std::expected<Response, error::TransportError>> start(
        std::shared_ptr<detail::Transfer> transfer) const;

    std::shared_ptr<detail::Engine> engine_;
    std::shared_ptr<detail::TransferGroup> group_;
};

// One GET with retries, backoff and Retry-After; only a 2xx answer is returned.
boost::asio::awaitable<std::expected<Response, DownloadError>> send_with_retry(const HttpClient& client,
                                                                              std::string url,
                                                                              std::uint32_t retries);

// The whole body of a 2xx answer, at most `body_limit` bytes; as text in the charset the
// Content-Type names (UTF-8 when none, broken sequences replaced), or as bytes.
boost::asio::awaitable<std::expected<std::string, DownloadError>> fetch_text(const HttpClient& client,
                                                                            std::string url);
boost::asio::awaitable<std::expected<std::vector<std::uint8_t>, DownloadError>> fetch_bytes(
    const HttpClient& client, std::string url);

// Reads the first JSON document that one of `urls` answers with; a broken document ends the
// walk at once.
boost::asio::awaitable<std::expected<nlohmann::json, DownloadError>> fetch_json_mirrored(
    const HttpClient& client, std::vector<std::string> urls);

// The wait before retry `attempt` (counted from 0): half the base plus up to another half.
std::chrono::milliseconds backoff_delay(std::uint32_t attempt, double jitter);
// A uniformly random value from 0 to 1, both included.
double jitter();
// The wait before the next try: the backoff, or a server's wait capped at 30 s when longer.
std::chrono::milliseconds retry_wait(std::uint32_t attempt, double jitter,
                                     std::optional<std::chrono::seconds> server_wait);
// The wait a 429 or 503 answer asks for in its Retry-After header.
std::optional<std::chrono::seconds> parse_retry_after(std::uint16_t status,
                                                      std::optional<std::string_view> retry_after,
                                                      std::chrono::system_clock::time_point now);
std::optional<std::chrono::seconds> parse_retry_after(std::uint16_t status, const Response& response,
                                                      std::chrono::system_clock::time_point now);

// Whether a transport failure is worth another try.
bool is_retryable(const error::TransportError& failure);

}  // namespace zr_net::client

// General requests over the shared HTTP client: any method, headers, form and JSON bodies,
// a time limit for the whole attempt, a cap on the body read into memory and conditional
// requests with an ETag. One call is one attempt; callers decide about retries.
//
//   auto request = zr_net::request::Request::post_form(token_url, {{"grant_type", "refresh_token"}, ...});
//   request.timeout = std::chrono::seconds(30);
//   auto reply = co_await zr_net::request::fetch(client, std::move(request));
//   if (reply && reply->status == 200) ... reply->body ...
#pragma once

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zr_net/client.hpp"
#include "zr_net/error.hpp"

namespace zr_net::request {

enum class Method : std::uint8_t { Get, Head, Post, Put, Patch, Delete };

std::string_view to_string(Method method);  // "GET", "HEAD", ...

using Field = std::pair<std::string, std::string>;

// No cap on the body: for services whose answers are known to be small.
inline constexpr std::uint64_t no_body_limit = 0;

struct Request {
    Method method = Method::Get;
    std::string url;
    std::vector<Field> headers;  // sent as given; names and values may not hold line breaks
    std::string body;            // sent for every method but GET and HEAD
    std::string content_type;    // the body's Content-Type, when there is a body
    // The whole attempt, from connecting until the body has been read; 0: only the client's
    // connect and silence limits apply.
    std::chrono::milliseconds timeout{0};
    // The most body bytes read into memory; 0: no cap.
    std::uint64_t body_limit = client::default_body_limit;
    // Asks for the body only when it changed since the answer that carried this ETag.
    std::optional<std::string> if_none_match;

    static Request get(std::string url);
    // application/x-www-form-urlencoded (form_encode), the fields in the given order.
    static Request post_form(std::string url, const std::vector<Field>& fields);
    // application/json; `json` is the written document.
    static Request post_json(std::string url, std::string json);
    Request& with_header(std::string name, std::string value) &;
    Request&& with_header(std::string name, std::string value) &&;
};

// The application/x-www-form-urlencoded serialization: letters, digits and * - . _ stay, a
// space becomes +, every other byte of the UTF-8 text becomes %XX.
std::string form_encode(const std::vector<Field>& fields);

struct Reply {
    std::uint16_t status = 0;
    std::vector<Field> headers;  // names in lower case
    std::vector<std::uint8_t> body;
    std::string url;             // the address that answered, after redirects

    // The value of the named header (case-insensitive), the last one when repeated.
    std::optional<std::string> header(std::string_view name) const;
    std::optional<std::string> etag() const { return header("etag"); }
    // The server's "not modified" to a request with `if_none_match`: the cached copy holds.
    bool not_modified() const { return status == 304; }
    std::string body_text() const { return {body.begin(), body.end()}; }
};

// Sends one attempt and reads the whole answer of any status. Failures to get a whole answer
// come back as the transport error: Invalid for a request that cannot be sent as built,
// Timeout when the attempt's time ran out, Limit when the body passes the cap.
boost::asio::awaitable<std::expected<Reply, error::TransportError>> fetch(const client::HttpClient& client,
                                                                         Request request);

}  // namespace zr_net::request

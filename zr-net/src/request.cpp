#include "zr_net/request.hpp"

#include <boost/asio/this_coro.hpp>

#include "engine.hpp"
#include "text.hpp"

namespace zr_net::request {
namespace asio = boost::asio;
using error::TransportClass;
using error::TransportError;

namespace {

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

bool valid_header_name(std::string_view name) {
    if (name.empty())
        return false;
    for (char c : name)
        if (c <= ' ' || c == ':' || static_cast<unsigned char>(c) >= 0x7f)
            return false;
    return true;
}

TransportError invalid(std::string text) { return TransportError{TransportClass::Invalid, 0, 0, std::move(text)}; }

// Sets what the request adds to a prepared transfer; the transfer is not running yet.
std::optional<TransportError> apply(client::detail::Transfer& transfer, const Request& request) {
    CURL* easy = transfer.easy;
    const bool sends_body = request.method != Method::Get && request.method != Method::Head;
    if (!sends_body && !request.body.empty())
        return invalid(std::string("a ") + std::string(to_string(request.method)) + " request carries no body");

    curl_slist* list = nullptr;
    auto add = [&list](const std::string& line) {
        if (auto* grown = curl_slist_append(list, line.c_str()))
            list = grown;
    };
    for (const auto& [name, value] : request.headers) {
        if (!valid_header_name(name) || has_line_break(value)) {
            curl_slist_free_all(list);
            return invalid("invalid header \"" + (valid_header_name(name) ? name : std::string("?")) + "\"");
        }
        // "Name;" sends a header with an empty value; "Name:" would remove it.
        add(value.empty() ? name + ";" : name + ": " + value);
    }
    if (request.if_none_match) {
        if (has_line_break(*request.if_none_match)) {
            curl_slist_free_all(list);
            return invalid("invalid header \"If-None-Match\"");
        }
        add("If-None-Match: " + *request.if_none_match);
    }
    if (sends_body) {
        if (has_line_break(request.content_type)) {
            curl_slist_free_all(list);
            return invalid("invalid header \"Content-Type\"");
        }
        if (!request.content_type.empty())
            add("Content-Type: " + request.content_type);
        add("Expect:");  // no 100-continue round trip for small bodies
    }
    transfer.request_headers = list;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

    switch (request.method) {
        case Method::Get: break;
        case Method::Head: curl_easy_setopt(easy, CURLOPT_NOBODY, 1L); break;
        case Method::Post:
        case Method::Put:
        case Method::Patch:
        case Method::Delete:
            if (request.method != Method::Post)
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, std::string(to_string(request.method)).c_str());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
            break;
    }
    // A redirect of a POST keeps the method and body (301, 302 and 303 alike), so that a body
    // never silently turns into a GET to another address.
    curl_easy_setopt(easy, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
    if (request.timeout.count() > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    return std::nullopt;
}

TransportError over_limit(std::uint64_t limit) {
    return TransportError{TransportClass::Limit, 0, 0,
                          "the answer is larger than the limit of " + std::to_string(limit) + " bytes"};
}

}  // namespace

std::string_view to_string(Method method) {
    switch (method) {
        case Method::Get: return "GET";
        case Method::Head: return "HEAD";
        case Method::Post: return "POST";
        case Method::Put: return "PUT";
        case Method::Patch: return "PATCH";
        case Method::Delete: return "DELETE";
    }
    return "GET";
}

std::string form_encode(const std::vector<Field>& fields) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    auto encode = [&out](std::string_view text) {
        for (unsigned char c : text) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
                c == '.' || c == '_') {
                out += static_cast<char>(c);
            } else if (c == ' ') {
                out += '+';
            } else {
                out += '%';
                out += digits[c >> 4];
                out += digits[c & 0xf];
            }
        }
    };
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += '&';
        encode(fields[i].first);
        out += '=';
        encode(fields[i].second);
    }
    return out;
}

Request Request::get(std::string url) {
    Request request;
    request.url = std::move(url);
    return request;
}

Request Request::post_form(std::string url, const std::vector<Field>& fields) {
    Request request;
    request.method = Method::Post;
    request.url = std::move(url);
    request.body = form_encode(fields);
    request.content_type = "application/x-www-form-urlencoded";
    return request;
}

Request Request::post_json(std::string url, std::string json) {
    Request request;
    request.method = Method::Post;
    request.url = std::move(url);
    request.body = std::move(json);
    request.content_type = "application/json";
    return request;
}

Request& Request::with_header(std::string name, std::string value) & {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

Request&& Request::with_header(std::string name, std::string value) && {
    headers.emplace_back(std::move(name), std::move(value));
    return std::move(*this);
}

std::optional<std::string> Reply::header(std::string_view name) const {
    const auto wanted = zr_net::detail::lower_ascii(name);
    std::optional<std::string> found;
    for (const auto& [key, value] : headers)
        if (key == wanted)
            found = value;
    return found;
}

asio::awaitable<std::expected<Reply, TransportError>> fetch(const client::HttpClient& client, Request request) {
    auto sending = client.send(request);
    auto sent = co_await std::move(sending);
    if (!sent)
        co_return std::unexpected(std::move(sent.error()));
    auto& response = *sent;
    Reply reply;
    reply.status = response.status();
    reply.headers = response.headers();
    reply.url = response.url();
    const auto limit = request.body_limit;
    if (auto length = response.content_length(); limit != no_body_limit && length && *length > limit)
        co_return std::unexpected(over_limit(limit));
    for (;;) {
        auto reading = response.next_chunk();
        auto chunk = co_await std::move(reading);
        if (!chunk)
            co_return std::unexpected(std::move(chunk.error()));
        if (!*chunk)
            break;
        if (limit != no_body_limit && reply.body.size() + (*chunk)->size() > limit)
            co_return std::unexpected(over_limit(limit));
        reply.body.insert(reply.body.end(), (*chunk)->begin(), (*chunk)->end());
    }
    co_return reply;
}

}  // namespace zr_net::request

namespace zr_net::client {

boost::asio::awaitable<std::expected<Response, error::TransportError>> HttpClient::send(
    const request::Request& request) const {
    auto transfer = std::make_shared<detail::Transfer>(co_await boost::asio::this_coro::executor);
    if (auto failure = engine_->prepare(*transfer, request.url, 0))
        co_return std::unexpected(std::move(*failure));
    if (auto failure = request::apply(*transfer, request))
        co_return std::unexpected(std::move(*failure));
    auto starting = start(std::move(transfer));
    auto started = co_await std::move(starting);
    co_return started;
}

}  // namespace zr_net::client

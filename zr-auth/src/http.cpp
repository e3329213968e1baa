#include "zr_auth/http.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <cstring>
#include <variant>

#include "zr_log/log.hpp"
#include "zr_rt/time.hpp"

namespace zr_auth::http {
namespace asio = boost::asio;
namespace {

constexpr const char* target = "zr_auth::http";

using Fetched = std::expected<zr_net::request::Reply, zr_net::error::TransportError>;

asio::awaitable<void> pause(std::chrono::milliseconds wait) {
    asio::steady_timer timer(co_await asio::this_coro::executor, wait);
    co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
}

}  // namespace

std::string error_chain_text(const zr_net::error::TransportError& error) {
    std::string text = error.text;
    if (error.os_error != 0) {
        const std::string cause = std::strerror(error.os_error);
        if (text.find(cause) == std::string::npos)
            text += ": " + cause;
    }
    return text;
}

std::string body_text(const std::vector<std::uint8_t>& body) {
    // The tidier replaces broken sequences with U+FFFD as it reads.
    return tidy_error_text(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
}

asio::awaitable<std::expected<AccountReply, AuthError>> send_account_request(
    const zr_net::client::HttpClient& client, zr_net::request::Request request, AuthStep step,
    std::chrono::milliseconds timeout, std::uint32_t retries, std::shared_ptr<zr_rt::CancelSignal> cancel) {
    using namespace asio::experimental::awaitable_operators;
    request.timeout = timeout;
    // Answers of the account services are small; no cap, as a cut answer would only be misread.
    request.body_limit = zr_net::request::no_body_limit;
    const std::string step_text(to_string(step));
    for (std::uint32_t attempt = 0;; ++attempt) {
        if (cancel && cancel->fired())
            co_return std::unexpected(AuthError::cancelled());
        auto sending = zr_net::request::fetch(client, request);
        Fetched fetched;
        if (cancel) {
            auto cancelled = cancel->wait();
            auto first = co_await (std::move(sending) || std::move(cancelled));
            if (first.index() == 1)
                co_return std::unexpected(AuthError::cancelled());
            fetched = std::move(std::get<0>(first));
        } else {
            fetched = co_await std::move(sending);
        }
        if (fetched) {
            AccountReply reply{fetched->status, std::move(fetched->body)};
            if (reply.status < 200 || reply.status > 299)
                ZR_DEBUG(target, "account request failed", {"step", step_text}, {"status", reply.status},
                         {"body", body_text(reply.body)});
            co_return reply;
        }
        const std::string chain = error_chain_text(fetched.error());
        if (fetched.error().kind == zr_net::error::TransportClass::Connect && attempt < retries) {
            ZR_DEBUG(target, "could not connect, retrying", {"step", step_text}, {"attempt", attempt},
                     {"error", tidy_error_text(chain)});
            const auto wait = std::chrono::milliseconds(400) * (1u << std::min<std::uint32_t>(attempt, 4));
            if (cancel) {
                auto waiting = pause(wait);
                auto cancelled = cancel->wait();
                auto first = co_await (std::move(waiting) || std::move(cancelled));
                if (first.index() == 1)
                    co_return std::unexpected(AuthError::cancelled());
            } else {
                co_await pause(wait);
            }
            continue;
        }
        ZR_DEBUG(target, "account request error", {"step", step_text}, {"attempt", attempt},
                 {"error", tidy_error_text(chain)});
        co_return std::unexpected(AuthError::network(step, chain));
    }
}

asio::awaitable<std::expected<AccountReply, AuthError>> send_with_settings(const SignInClient& client,
                                                                          zr_net::request::Request request, AuthStep step,
                                                                          std::shared_ptr<zr_rt::CancelSignal> cancel) {
    const auto timeout = std::chrono::duration_cast<std::chrono::milliseconds>(client.config->request_timeout);
    auto sending = send_account_request(client.http, std::move(request), step, timeout, client.config->request_retries, std::move(cancel));
    auto reply = co_await std::move(sending);
    co_return reply;
}

}  // namespace zr_auth::http

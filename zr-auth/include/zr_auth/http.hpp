// The one way requests reach the sign-in and profile services: a time limit per attempt,
// retries of attempts that could not connect, the operation's cancellation, and the whole
// answer of any status handed back for the caller to judge.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "zr_auth/error.hpp"
#include "zr_auth/model.hpp"
#include "zr_net/client.hpp"
#include "zr_net/request.hpp"

namespace zr_rt {
class CancelSignal;
}

namespace zr_auth::http {

struct SignInClient {
    zr_net::client::HttpClient http;
    std::shared_ptr<const model::AuthConfig> config;
};

struct AccountReply {
    std::uint16_t status = 0;
    std::vector<std::uint8_t> body;
};

// Fails only when no answer came: Cancelled once `cancel` fires, Network otherwise (after
// `retries` further attempts when connecting failed, each after 400 ms * 2^min(attempt, 4)).
boost::asio::awaitable<std::expected<AccountReply, AuthError>> send_account_request(
    const zr_net::client::HttpClient& client, zr_net::request::Request request, AuthStep step,
    std::chrono::milliseconds timeout, std::uint32_t retries, std::shared_ptr<zr_rt::CancelSignal> cancel);

// send_account_request with the sign-in settings' time limit per attempt and retries.
boost::asio::awaitable<std::expected<AccountReply, AuthError>> send_with_settings(const SignInClient& client,
                                                                                  zr_net::request::Request request, AuthStep step,
                                                                                  std::shared_ptr<zr_rt::CancelSignal> cancel);

// The transport error's text followed by the lower causes it does not already hold.
std::string error_chain_text(const zr_net::error::TransportError& error);

// An answer body for a log line: UTF-8 with broken sequences replaced, tidied.
std::string body_text(const std::vector<std::uint8_t>& body);

}  // namespace zr_auth::http

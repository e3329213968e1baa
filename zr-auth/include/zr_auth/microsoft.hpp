// The identity platform's token endpoint: the authorization-code grant after the browser
// sign-in and the refresh-token grant of a session renewal.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zr_auth/error.hpp"
#include "zr_auth/http.hpp"
#include "zr_auth/model.hpp"

namespace zr_auth::microsoft {

struct TokenResponse {
    std::string access_token;
    std::optional<std::string> refresh_token;  // none when missing, null or empty
    bool operator==(const TokenResponse&) const = default;
};

using Form = std::vector<zr_net::request::Field>;

Form authorization_code_form(const model::AuthConfig& config, std::string code, std::string redirect_uri,
                             std::string code_verifier);
Form refresh_token_form(const model::AuthConfig& config, std::string refresh_token);

// Reads the token endpoint's answer of `status`: a token for 2xx, the refusal otherwise.
std::expected<TokenResponse, AuthError> read_token_answer(AuthStep step, std::uint16_t status,
                                                          std::span<const std::uint8_t> body);

// Posts the form to the token endpoint through send_account_request.
boost::asio::awaitable<std::expected<TokenResponse, AuthError>> request_token(
    const http::SignInClient& client, Form form, AuthStep step, std::shared_ptr<zr_rt::CancelSignal> cancel);

}  // namespace zr_auth::microsoft

// The identity platform's token endpoint: the authorization-code grant after the browser
// sign-in and the refresh-token grant of a session renewal.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <functional>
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
#include "zr_auth/secrets.hpp"
#include "zr_auth/skins.hpp"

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

struct XboxToken {
    std::string token;
    std::string user_hash;
    std::optional<std::string> xid;
    bool operator==(const XboxToken&) const = default;
};

struct MinecraftToken {
    std::string access_token;
    model::Time expires_at{};
};

// The readers of the answers, for statuses 200 to 299 (XboxLive and Xsts steps), and of a
// refused XSTS answer's reason number.
std::expected<XboxToken, AuthError> read_xbox_answer(AuthStep step, std::uint16_t status,
                                                     std::span<const std::uint8_t> body);
std::expected<MinecraftToken, AuthError> read_login_answer(std::uint16_t status, std::span<const std::uint8_t> body,
                                                           model::Time now);
std::optional<std::uint64_t> read_xerr(std::span<const std::uint8_t> body);

boost::asio::awaitable<std::expected<XboxToken, AuthError>> authenticate_xbox_user(
    const http::SignInClient& client, std::string microsoft_access_token, std::shared_ptr<zr_rt::CancelSignal> cancel);
boost::asio::awaitable<std::expected<XboxToken, AuthError>> authorize_xsts(
    const http::SignInClient& client, std::string xbox_user_token, std::shared_ptr<zr_rt::CancelSignal> cancel);
boost::asio::awaitable<std::expected<MinecraftToken, AuthError>> login_with_xbox(
    const http::SignInClient& client, XboxToken xsts, std::shared_ptr<zr_rt::CancelSignal> cancel);

// The player's profile; none when the account has no Java Edition profile (404).
boost::asio::awaitable<std::expected<std::optional<skins::MinecraftProfile>, AuthError>> fetch_profile(
    const http::SignInClient& client, std::string minecraft_access_token, std::shared_ptr<zr_rt::CancelSignal> cancel);
// The same, with no profile as AuthError::NoProfile.
boost::asio::awaitable<std::expected<skins::MinecraftProfile, AuthError>> require_profile(
    const http::SignInClient& client, std::string minecraft_access_token, std::shared_ptr<zr_rt::CancelSignal> cancel);

struct SignInResult {
    skins::MinecraftProfile profile;
    secrets::AccountSecrets secrets;
};

// Opens the address in the desktop's browser; its success is not awaited.
using BrowserOpener = std::function<void(const std::string& url)>;
// Hears each step as the page names it: "openingBrowser", "waitingForBrowser", "microsoft",
// "xboxLive", "xsts", "minecraft", "profile", "done".
using StepReporter = std::function<void(std::string_view step)>;

// n secure random bytes in base64url without padding.
std::string random_token(std::size_t bytes);
struct Pkce {
    std::string verifier;   // 43 characters
    std::string challenge;  // base64url of the verifier's SHA-256
};
Pkce pkce_pair();
// The authorize address with its nine query parameters, or the parser's complaint.
std::expected<std::string, std::string> authorize_url(std::string_view endpoint, std::string_view client_id,
                                                      std::string_view scope, std::string_view redirect_uri,
                                                      std::string_view state, std::string_view challenge);

// The whole browser sign-in: a loopback listener on 127.0.0.1, the browser, then the token,
// Xbox Live, XSTS, login and profile requests. Stores nothing; the caller saves the result.
boost::asio::awaitable<std::expected<SignInResult, AuthError>> sign_in_with_browser(
    http::SignInClient client, std::shared_ptr<zr_rt::CancelSignal> cancel, BrowserOpener open_browser,
    StepReporter report);

// The `xuid` claim of the access token's payload, when it has one.
std::optional<std::string> xuid_from_token(std::string_view access_token);

}  // namespace zr_auth::microsoft

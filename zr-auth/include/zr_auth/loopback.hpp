// The browser's way back to the launcher: one request read per loopback connection, the
// sign-in callback recognised and checked against the sign-in's state, and a bilingual result
// page for the tab.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <optional>
#include <string>
#include <string_view>

#include "zr_auth/error.hpp"
#include "zr_lang/lang.hpp"

namespace zr_auth::loopback {

// The authorization code, or StateMismatch, Authorize or MissingCode.
using CallbackOutcome = std::expected<std::string, AuthError>;

// The target of a GET request line ("GET /?code=... HTTP/1.1"), or none.
std::optional<std::string> request_target(std::string_view request);
// The decoded query of a callback target: path "" or "/", with "code" or "error"; else none.
std::optional<std::map<std::string, std::string>> callback_query(std::string_view target);
// The state is checked first: an answer for another sign-in is refused whatever it carries.
CallbackOutcome evaluate_callback(const std::map<std::string, std::string>& query, std::string_view expected_state);

// The failure page's detail sentence.
std::string failure_text(const AuthError& failure, zr_lang::Lang lang);
// One @font-face rule with the font inline as a data: address (the page loads nothing else).
std::string font_face_rule(std::string_view family, std::string_view weights, std::span<const std::uint8_t> woff2,
                           std::string_view unicode_range);

// Made once per process on first use.
struct PageAssets {
    std::string style;  // the font rules, then the page's style rules
};
const PageAssets& page_assets();

// The result page; `detail` is the failure's sentence (unescaped).
std::string result_page(bool success, std::optional<std::string_view> detail, zr_lang::Lang lang);

// The head of an answer, with the no-store, no-sniff and content-security lines.
std::string response_head(std::string_view status, std::string_view content_type, std::size_t body_length);

}  // namespace zr_auth::loopback

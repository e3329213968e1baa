// Text helpers of the content library: UTF-8 decoding, Unicode white space and lower case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zr_content::text {

// The next scalar value of `text` from `at` (advanced past it); an invalid sequence gives
// U+FFFD and advances one byte.
char32_t next_scalar(std::string_view text, std::size_t& at);

bool is_unicode_space(char32_t c);
// U+0000 to U+001F and U+007F to U+009F.
bool is_control(char32_t c);
bool has_control(std::string_view text);

// Without leading and trailing Unicode white space.
std::string_view trim_unicode(std::string_view text);
std::string_view trim_unicode_end(std::string_view text);

// Full Unicode lower case (root locale, never the desktop's).
std::string unicode_lower(std::string_view text);

bool is_hex_digit(char c);

// The trimmed text in ASCII lower case when it is exactly `length` hexadecimal digits.
std::optional<std::string> folded_hex(std::string_view text, std::size_t length);

// Whether a text parses as an absolute URL whose scheme (compared in lower case) is one of
// "https" (and "http" when `allow_http`), with a host.
bool is_web_url(std::string_view text, bool allow_http);

}  // namespace zr_content::text

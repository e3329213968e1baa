// Small text helpers shared by the readers of the game's files and the data folder library.
#pragma once

#include <expected>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace zr_mc::text {

// Unicode White_Space.
bool is_space(char32_t c);
// The code point that starts at `at` and its length; a broken sequence counts as one byte.
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t at);
// Removes Unicode white space from both ends of UTF-8 text.
std::string_view trim(std::string_view text);
inline bool is_blank(std::string_view text) { return trim(text).empty(); }
// Lower-cases the ASCII letters A to Z only.
std::string ascii_lower(std::string_view text);

// An unsigned 32-bit decimal: an optional "+", then digits only, without overflow.
std::optional<std::uint32_t> parse_u32(std::string_view text);

// Appends one code point as UTF-8 (a surrogate or anything above U+10FFFF as U+FFFD).
void append_utf8(std::string& out, char32_t code);

bool valid_utf8(std::string_view text);
// Invalid UTF-8 sequences become U+FFFD, one per offending byte.
std::string replace_invalid_utf8(std::string_view text);
// Reads a whole file; the error carries the system's code (ENOENT when it does not exist).
std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path);

}  // namespace zr_mc::text

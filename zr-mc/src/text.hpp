// Small text and file helpers shared by the game library's readers and editors.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace zr_mc::text {

bool valid_utf8(std::string_view text);
// Invalid UTF-8 sequences become U+FFFD, one per offending byte.
std::string replace_invalid_utf8(std::string_view text);
// Trims ASCII white space (space, tab, line feed, carriage return, form feed, vertical tab).
std::string_view trim(std::string_view text);
std::string ascii_lower(std::string_view text);
// Reads a whole file; the error carries the system's code (ENOENT when it does not exist).
std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path);

}  // namespace zr_mc::text

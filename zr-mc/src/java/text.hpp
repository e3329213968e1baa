// Small locale-independent text helpers of the Java code.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zr_mc::java::text {

// ASCII letters only: never the desktop's locale (a Turkish desktop lower-cases I to ı).
std::string ascii_lower(std::string_view text);
std::string_view trim(std::string_view text);
// Invalid UTF-8 sequences become U+FFFD.
std::string sanitize_utf8(std::string_view bytes);
bool valid_utf8(std::string_view bytes);

// A whole file as bytes; none when it cannot be opened or read.
std::optional<std::string> read_file(const std::filesystem::path& path);

}  // namespace zr_mc::java::text

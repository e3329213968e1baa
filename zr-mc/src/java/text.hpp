// Small locale-independent text helpers of the Java code.
#pragma once

#include <string>
#include <string_view>

namespace zr_mc::java::text {

// ASCII letters only: never the desktop's locale (a Turkish desktop lower-cases I to ı).
std::string ascii_lower(std::string_view text);
std::string_view trim(std::string_view text);
// Invalid UTF-8 sequences become U+FFFD.
std::string sanitize_utf8(std::string_view bytes);
bool valid_utf8(std::string_view bytes);

}  // namespace zr_mc::java::text

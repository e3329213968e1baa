// Small text helpers shared by the readers of the game's files.
#pragma once

#include <string>
#include <string_view>

namespace zr_mc::text {

// Removes Unicode white space from both ends of UTF-8 text.
std::string_view trim(std::string_view text);
inline bool is_blank(std::string_view text) { return trim(text).empty(); }
// Lower-cases the ASCII letters A to Z only.
std::string ascii_lower(std::string_view text);

}  // namespace zr_mc::text

// Text helpers shared by the crash readers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_regex/regex.hpp"

namespace zr_mc::launch::crash::detail {

// A constant pattern of the crash readers, compiled once; a pattern that does not compile is
// a programming error. The limits are wide: the texts are capped, and a limit hit would
// silently read as no match.
const zr_regex::Regex& constant_pattern(std::string_view pattern);

// Lines split at "\n", a "\r" before it dropped; an empty last piece after a final "\n" is no line.
std::vector<std::string_view> split_lines(std::string_view text);
std::string_view trim(std::string_view text);  // Unicode white space
bool ascii_iequals(std::string_view a, std::string_view b);
bool ascii_iends_with(std::string_view text, std::string_view suffix);
std::string ascii_lower(std::string_view text);
inline bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
bool contains_any(std::string_view text, std::initializer_list<std::string_view> parts);
// Decimal digits with at most one leading "+", no overflow.
std::optional<std::uint32_t> read_u32(std::string_view text);

}  // namespace zr_mc::launch::crash::detail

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

// Lines longer than this are cut to it before any pattern runs. The patterns search lazily
// to the end of a line from each place a match could start, so an endless line would cost
// time in its length squared; no message the readers know is anywhere near as long.
inline constexpr std::size_t line_cap = 4096;
// The text with every line cut to `line_cap` bytes (on a character boundary).
std::string cap_line_lengths(std::string_view text);

// Lines split at "\n", a "\r" before it dropped; an empty last piece after a final "\n" is no line.
std::vector<std::string_view> split_lines(std::string_view text);
std::string_view trim(std::string_view text);  // Unicode white space
bool ascii_iequals(std::string_view a, std::string_view b);
bool ascii_iends_with(std::string_view text, std::string_view suffix);
std::string ascii_lower(std::string_view text);
inline bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
bool contains_any(std::string_view text, std::initializer_list<std::string_view> parts);

// Patterns that several readers apply, each under its own name in its rules.
inline constexpr std::string_view requires_of_pattern =
    R"((?m)^([^\s\-\[][^\n]*?) (?:transitively )?requires (any version|version [^\n]+?) of ([\w.\-]+), (which is missing|but only [^\n]*? present))";
inline constexpr std::string_view requested_by_pattern =
    R"(Mod ID: '([^']+)', Requested by: '([^']+)'(?:.*?Actual version: '([^']+)')?)";
inline constexpr std::string_view currently_pattern =
    R"((?m)Mod ([\w.\-]+) (?:requires|only supports) ([\w.\-]+) ([^\n]*?)[ \t]*\n\s*Currently, ([\w.\-]+) is (not installed|\S+))";
inline constexpr std::string_view duplicate_phrase_pattern =
    R"((?i)(?:Mod ID: '([^']+)' from mod files|duplicate mod(?: id)?:? '?([\w.\-]+)|same id:? '?([\w.\-]+)))";
inline constexpr std::string_view named_mod_pattern =
    R"((?i:mod) '([^']+)' \(([\w.\-]+)\))";
inline constexpr std::string_view mixin_failure_pattern =
    R"(Mixin (?:apply|prepare) (?:for mod [\w.\-]+ )?failed|Mixin(?:Apply|Prepare)Error|FAILED during [A-Z]|Critical injection failure|Invalid(?:Injection|Mixin|InterfaceMixin|AccessorMixin)Exception|Mixin application of \S+ from .+ has failed)";
inline constexpr std::string_view reserve_pattern =
    R"((?i)could not reserve enough space for (?:\d+\s*[kmg]?b )?object heap)";
inline constexpr std::string_view duplicate_mandatory_pattern =
    R"((?m)^Duplicate mandatory mod ids \[([^\]\n]*)\]((?:\n[ \t]*- [^\n]*)*))";
inline constexpr std::string_view incompatible_with_pattern =
    R"(Mod ([\w.\-]+) is incompatible with ([\w.\-]+))";

// Calls `each` with every trimmed piece of a "," split, empty pieces included.
template <class Each>
void for_each_comma_item(std::string_view list, Each each) {
    std::size_t start = 0;
    while (true) {
        auto comma = list.find(',', start);
        each(trim(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
}

}  // namespace zr_mc::launch::crash::detail

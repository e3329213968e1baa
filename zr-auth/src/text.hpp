// Small text helpers shared by the library's readers.
#pragma once

#include <string>
#include <utility>
#include <string_view>

namespace zr_auth::detail {

inline char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The value of a Base64 digit, with `plus` and `slash` standing for 62 and 63 ("+/" in the
// standard alphabet, "-_" in the URL-safe one); -1 for anything else.
inline int base64_digit(char c, char plus, char slash) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    return c == plus ? 62 : c == slash ? 63 : -1;
}

inline std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = lower_ascii(c);
    return out;
}

// Only ASCII letters fold: the services' words are ASCII, and Turkish İ/ı must never match i.
inline bool equals_ignoring_ascii_case(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (lower_ascii(left[i]) != lower_ascii(right[i])) return false;
    return true;
}

// Every code point Unicode classes as white space.
inline bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

// The length in bytes of the UTF-8 sequence at `at` and its code point; a broken sequence
// counts as one character of one byte, so that nothing is lost or read past the end.
inline std::pair<std::size_t, char32_t> next_character(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
    if (length == 0 || at + length > text.size())
        return {1, 0xfffd};
    char32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1f) : length == 3 ? (lead & 0x0f) : (lead & 0x07);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xc0) != 0x80)
            return {1, 0xfffd};
        code = (code << 6) | (next & 0x3f);
    }
    return {length, code};
}

// The text without Unicode white space at either end.
inline std::string trim_white_space(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size()) {
        const auto [length, code] = next_character(text, first);
        if (!is_white_space(code)) break;
        first += length;
    }
    std::size_t end = first;
    for (std::size_t at = first; at < text.size();) {
        const auto [length, code] = next_character(text, at);
        at += length;
        if (!is_white_space(code)) end = at;
    }
    return std::string(text.substr(first, end - first));
}

}  // namespace zr_auth::detail

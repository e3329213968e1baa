// Small text helpers shared by the library's readers.
#pragma once

#include <string>
#include <string_view>

namespace zr_auth::detail {

inline char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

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

}  // namespace zr_auth::detail

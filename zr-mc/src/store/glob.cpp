#include "zr_mc/store/glob.hpp"

#include <cstddef>
#include <span>
#include <vector>

namespace zr_mc::store::glob {
namespace {

// The code points of a UTF-8 text; a byte that starts no valid sequence stands for itself.
std::vector<char32_t> characters(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        if (i + length > text.size())
            length = 1;
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                length = 1;
                value = lead;
                break;
            }
            value = (value << 6) | (next & 0x3F);
        }
        out.push_back(value);
        i += length;
    }
    return out;
}

using Chars = std::span<const char32_t>;

// Plain backtracking: patterns are short and come from signed content.
bool match(Chars pattern, Chars path) {
    std::size_t p = 0;
    std::size_t s = 0;
    while (p < pattern.size() && pattern[p] != U'*') {
        if (s >= path.size())
            return false;
        if (pattern[p] == U'?') {
            if (path[s] == U'/')
                return false;
        } else if (pattern[p] != path[s]) {
            return false;
        }
        ++p;
        ++s;
    }
    if (p == pattern.size())
        return s == path.size();
    bool double_star = p + 1 < pattern.size() && pattern[p + 1] == U'*';
    if (!double_star) {
        auto rest = pattern.subspan(p + 1);
        for (std::size_t k = s;; ++k) {
            if (match(rest, path.subspan(k)))
                return true;
            if (k >= path.size() || path[k] == U'/')
                return false;
        }
    }
    auto after = p + 2;
    if (after < pattern.size() && pattern[after] == U'/' && match(pattern.subspan(after + 1), path.subspan(s)))
        return true;
    auto rest = pattern.subspan(after);
    for (std::size_t k = s; k <= path.size(); ++k)
        if (match(rest, path.subspan(k)))
            return true;
    return false;
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view path) {
    auto pattern_chars = characters(pattern);
    auto path_chars = characters(path);
    return match(pattern_chars, path_chars);
}

}  // namespace zr_mc::store::glob

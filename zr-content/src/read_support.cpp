#include "read_support.hpp"

#include <cstdint>

namespace zr_content::read_support {
namespace {

bool is_unicode_space(std::uint32_t c) {
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

// The code point that starts at `at` and its length; a broken sequence counts as one byte
// that is not white space.
std::pair<std::uint32_t, std::size_t> decode_at(std::string_view text, std::size_t at) {
    auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) return {byte, 1};
    std::size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 0;
    if (length == 0 || at + length > text.size()) return {0xfffd, 1};
    std::uint32_t c = byte & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xc0) != 0x80) return {0xfffd, 1};
        c = (c << 6) | (next & 0x3f);
    }
    return {c, length};
}

}  // namespace

std::string_view trim(std::string_view text) {
    while (!text.empty()) {
        auto [c, length] = decode_at(text, 0);
        if (!is_unicode_space(c)) break;
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        // The start of the last code point: step back over continuation bytes.
        std::size_t start = text.size() - 1;
        while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80) --start;
        auto [c, length] = decode_at(text, start);
        if (start + length != text.size() || !is_unicode_space(c)) break;
        text.remove_suffix(length);
    }
    return text;
}

bool is_hex(std::string_view text, std::size_t length) {
    if (text.size() != length) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace zr_content::read_support

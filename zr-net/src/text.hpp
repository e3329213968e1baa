// Small text helpers shared by the library's sources.
#pragma once

#include <string>
#include <string_view>

namespace zr_net::detail {

// Header names, schemes and error texts compare without case; only ASCII letters change, so
// UTF-8 passes through untouched.
inline std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace zr_net::detail

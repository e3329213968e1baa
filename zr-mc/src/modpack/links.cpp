#include "zr_mc/modpack/links.hpp"

#include <optional>

namespace zr_mc::modpack {

const zr_regex::Regex* html_link_re() {
    static const std::optional<zr_regex::Regex> pattern = []() -> std::optional<zr_regex::Regex> {
        auto compiled = zr_regex::Regex::compile(R"re((?is)<a\s[^>]*href\s*=\s*"([^"]+)"[^>]*>(.*?)</a>)re");
        if (!compiled)
            return std::nullopt;
        return std::move(*compiled);
    }();
    return pattern ? &*pattern : nullptr;
}

}  // namespace zr_mc::modpack

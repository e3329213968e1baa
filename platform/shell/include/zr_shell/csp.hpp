// The content security policy of the stored pages: directive name to its sources.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zr_shell/assets.hpp"

namespace zr_shell {

class ContentSecurityPolicy {
public:
    ContentSecurityPolicy() = default;

    // Sets a directive's sources (one text of space-separated source expressions).
    void insert(std::string directive, std::string sources) { directives_[std::move(directive)] = std::move(sources); }
    const std::unordered_map<std::string, std::string>& directives() const { return directives_; }
    const std::string* find(std::string_view directive) const;
    bool empty() const { return directives_.empty(); }
    bool operator==(const ContentSecurityPolicy&) const = default;

    // Reads a header value back ("a b; c d"); unknown text is kept as it is.
    static ContentSecurityPolicy parse(std::string_view header);
    // The header value, directives in name order: "connect-src 'self'; default-src 'self'".
    std::string header() const;

    // Adds the hashes to "script-src" (script kind) and "style-src" (style kind), each only
    // when that directive is not listed in `fixed_directives`. A directive that does not exist
    // yet starts from "default-src"'s sources.
    void add_hashes(std::span<const SourceHash> hashes, std::span<const std::string> fixed_directives);

private:
    std::unordered_map<std::string, std::string> directives_;
};

}  // namespace zr_shell

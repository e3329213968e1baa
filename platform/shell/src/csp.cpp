#include "zr_shell/csp.hpp"

#include <algorithm>

namespace zr_shell {
namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

const std::string* ContentSecurityPolicy::find(std::string_view directive) const {
    auto found = directives_.find(std::string(directive));
    return found == directives_.end() ? nullptr : &found->second;
}

ContentSecurityPolicy ContentSecurityPolicy::parse(std::string_view header) {
    ContentSecurityPolicy policy;
    while (!header.empty()) {
        const auto end = header.find(';');
        std::string_view part = trim(header.substr(0, end));
        header = end == std::string_view::npos ? std::string_view{} : header.substr(end + 1);
        if (part.empty())
            continue;
        const auto space = part.find(' ');
        if (space == std::string_view::npos)
            policy.insert(std::string(part), "");
        else
            policy.insert(std::string(part.substr(0, space)), std::string(trim(part.substr(space + 1))));
    }
    return policy;
}

std::string ContentSecurityPolicy::header() const {
    std::vector<const std::pair<const std::string, std::string>*> sorted;
    for (const auto& entry : directives_)
        sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
    std::string out;
    for (const auto* entry : sorted) {
        if (!out.empty())
            out += "; ";
        out += entry->first;
        if (!entry->second.empty())
            out += " " + entry->second;
    }
    return out;
}

void ContentSecurityPolicy::add_hashes(std::span<const SourceHash> hashes, std::span<const std::string> fixed) {
    auto add_to = [&](const std::string& directive, SourceHashKind kind) {
        if (std::find(fixed.begin(), fixed.end(), directive) != fixed.end())
            return;
        std::string extra;
        for (const auto& hash : hashes)
            if (hash.kind == kind)
                extra += (extra.empty() ? "" : " ") + std::string(hash.text);
        if (extra.empty())
            return;
        auto found = directives_.find(directive);
        if (found == directives_.end()) {
            const std::string* fallback = find("default-src");
            found = directives_.emplace(directive, fallback ? *fallback : std::string{}).first;
        }
        found->second += (found->second.empty() ? "" : " ") + extra;
    };
    add_to("script-src", SourceHashKind::Script);
    add_to("style-src", SourceHashKind::Style);
}

}  // namespace zr_shell

#include "requirement.hpp"

#include "common.hpp"
#include "zr_mc/shared_files.hpp"

namespace zr_mc::launch::crash::detail {
namespace {

bool plain_version(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
                  c == '+' || c == '_' || c == '*';
        if (!ok) return false;
    }
    return true;
}

int compare(std::string_view a, std::string_view b) { return zr_mc::shared_files::compare_versions(a, b); }

}  // namespace

std::optional<ComparatorSet> parse_version_boxed(std::string_view text) {
    ComparatorSet set;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        auto end = text.find(' ', at);
        auto token = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        at = end == std::string_view::npos ? text.size() : end;
        Comparator comparator;
        for (std::string_view op : {">=", "<=", ">", "<", "=", "^", "~"})
            if (token.starts_with(op)) {
                comparator.op = op;
                token.remove_prefix(op.size());
                break;
            }
        if (!plain_version(token) || !((token[0] >= '0' && token[0] <= '9') || token == "*")) return std::nullopt;
        if (token == "*") continue;
        comparator.version = token;
        set.push_back(std::move(comparator));
    }
    return set;
}

std::optional<VersionRange> parse_version_range(std::string_view text) {
    VersionRange range;
    std::size_t at = 0;
    while (at < text.size()) {
        char open = text[at];
        if (open != '[' && open != '(') return std::nullopt;
        auto close_at = text.find_first_of("])", at);
        if (close_at == std::string_view::npos) return std::nullopt;
        char close = text[close_at];
        auto inside = text.substr(at + 1, close_at - at - 1);
        RangePart part;
        auto comma = inside.find(',');
        if (comma == std::string_view::npos) {
            auto version = trim(inside);
            if (open != '[' || close != ']' || !plain_version(version)) return std::nullopt;
            part = {std::string(version), std::string(version), true, true};
        } else {
            auto lower = trim(inside.substr(0, comma)), upper = trim(inside.substr(comma + 1));
            if ((!lower.empty() && !plain_version(lower)) || (!upper.empty() && !plain_version(upper))) return std::nullopt;
            if (!lower.empty()) part.lower = std::string(lower);
            if (!upper.empty()) part.upper = std::string(upper);
            part.lower_inclusive = open == '[';
            part.upper_inclusive = close == ']';
        }
        range.push_back(std::move(part));
        at = close_at + 1;
        if (at < text.size()) {
            if (text[at] != ',') return std::nullopt;
            ++at;
        }
    }
    if (range.empty()) return std::nullopt;
    return range;
}

bool version_below_requirement(const std::variant<ComparatorSet, VersionRange>& requirement, std::string_view version) {
    if (const auto* set = std::get_if<ComparatorSet>(&requirement)) {
        // Older than everything allowed: it falls short of one of the lower bounds.
        for (const auto& comparator : *set) {
            int order = compare(version, comparator.version);
            const auto& op = comparator.op;
            if ((op == ">=" || op == "^" || op == "~" || op == "=" || op.empty()) && order < 0) return true;
            if (op == ">" && order <= 0) return true;
        }
        return false;
    }
    const auto& range = std::get<VersionRange>(requirement);
    for (const auto& part : range) {
        if (!part.lower) return false;
        int order = compare(version, *part.lower);
        bool below = order < 0 || (order == 0 && !part.lower_inclusive);
        if (!below) return false;
    }
    return !range.empty();
}

}  // namespace zr_mc::launch::crash::detail

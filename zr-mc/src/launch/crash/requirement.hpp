// The least of mod version requirements the crash readers need: whether a requirement text
// parses (comparators such as ">=1.2 <2.0", or a Maven range such as "[1.2,2.0)"), and whether
// an installed version is older than every version it allows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zr_mc::launch::crash::detail {

struct Comparator {
    std::string op;  // ">=", ">", "<=", "<", "=", "^", "~" or "" (exactly)
    std::string version;
};
using ComparatorSet = std::vector<Comparator>;  // all must hold; empty means any version

struct RangePart {
    std::optional<std::string> lower, upper;
    bool lower_inclusive = false, upper_inclusive = false;
};
using VersionRange = std::vector<RangePart>;  // any part may hold

std::optional<ComparatorSet> parse_version_boxed(std::string_view text);
std::optional<VersionRange> parse_version_range(std::string_view text);

// True only when `version` is older than every version the requirement allows.
bool version_below_requirement(const std::variant<ComparatorSet, VersionRange>& requirement, std::string_view version);

}  // namespace zr_mc::launch::crash::detail

#include <algorithm>

#include "common.hpp"
#include "zr_mc/launch/crash/suspects.hpp"

namespace zr_mc::launch::crash {

std::optional<std::vector<std::string>> missing_mods(std::string_view text, std::string_view lower) {
    using detail::constant_pattern;
    static const auto& m1 = constant_pattern(
        R"((?i)requires (?:any version|version [^,]+?) of (?:mod '([^']+)' \(([\w.\-]+)\)|([\w.\-]+)),? which is missing)");
    static const auto& m2 = constant_pattern(
        detail::requires_of_pattern);
    static const auto& m3 = constant_pattern(R"((?m)^\s*- Install ([\w.\-]+),)");
    static const auto& m4 = constant_pattern(detail::requested_by_pattern);
    static const auto& m5 = constant_pattern(R"(Mod ([\w.\-]+) \((.+?)\) requires \[([\w.\-]+))");
    static const auto& m6 = constant_pattern(
        detail::currently_pattern);

    std::vector<std::string> names;
    for (const auto& m : m1.find_all(text)) names.emplace_back(m.group(1) ? *m.group(1) : *m.group(3));
    for (const auto& m : m2.find_all(text)) {
        if (*m.group(4) != "which is missing" || is_platform_mod_id(*m.group(3)) || m.group(1)->starts_with("Mod '"))
            continue;
        names.emplace_back(*m.group(3));
    }
    for (const auto& m : m3.find_all(text)) names.emplace_back(*m.group(1));
    for (const auto& m : m4.find_all(text))
        if (m.group(3) == std::optional<std::string_view>("[MISSING]")) names.emplace_back(*m.group(1));
    if (detail::contains_any(lower, {"missingmodsexception", "missing mods"}))
        for (const auto& m : m5.find_all(text)) names.emplace_back(*m.group(3));
    for (const auto& m : m6.find_all(text))
        if (*m.group(5) == "not installed") names.emplace_back(*m.group(2));
    if (!names.empty()) return names;
    if (detail::contains(lower, "could not find required mod")) return std::vector<std::string>{};
    for (auto line : detail::split_lines(text)) {
        if (!detail::contains(line, "which is missing") || !detail::contains(line, " requires ")) continue;
        auto match = m2.find(line);
        if (!match || !is_platform_mod_id(*match->group(3))) return std::vector<std::string>{};
    }
    return std::nullopt;
}

bool is_platform_mod_id(std::string_view id) {
    static constexpr std::string_view ids[] = {"mcp", "fml", "java", "forge", "javafml", "neoforge", "minecraft",
                                               "lowcodefml", "mixinextras", "quilt_loader", "fabricloader",
                                               "fabric-loader"};
    return std::any_of(std::begin(ids), std::end(ids), [&](std::string_view known) { return detail::ascii_iequals(id, known); });
}

}  // namespace zr_mc::launch::crash

#include "zr_mc/version/rules.hpp"

#include "text.hpp"

#include <zr_log/log.hpp>
#include <zr_regex/regex.hpp>

#include <sys/utsname.h>

namespace zr_mc::version::rules {
namespace {

constexpr std::string_view log_target = "zr_mc::version::rules";

// Rules use the common pattern syntax; look-around and back-references are not part of it.
// PCRE2 would take them, so they are refused here to keep one meaning for every pattern.
bool uses_unsupported_syntax(std::string_view pattern) {
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] == '\\') {
            char next = pattern[i + 1];
            if ((next >= '1' && next <= '9') || next == 'k' || next == 'g') return true;
            ++i;
            continue;
        }
        if (pattern[i] == '(' && pattern[i + 1] == '?' && i + 2 < pattern.size()) {
            char kind = pattern[i + 2];
            if (kind == '=' || kind == '!') return true;
            if (kind == '<' && i + 3 < pattern.size() && (pattern[i + 3] == '=' || pattern[i + 3] == '!')) return true;
        }
    }
    return false;
}

bool version_matches(const std::string& pattern, const std::string& os_version) {
    std::string error;
    if (uses_unsupported_syntax(pattern)) {
        error = "look-around and back-references are not supported";
    } else {
        auto regex = zr_regex::cached(pattern);
        if (regex) return regex->search(os_version);
        error = regex.error();
    }
    ZR_WARN(log_target, "invalid OS version regex in rule", {"pattern", pattern}, {"error", error});
    return false;
}

bool feature_value(const RuleFeatures& features, std::string_view key) {
    if (key == "is_demo_user") return features.is_demo_user;
    if (key == "has_custom_resolution") return features.has_custom_resolution;
    if (key == "has_quick_plays_support") return features.has_quick_plays_support;
    if (key == "is_quick_play_singleplayer") return features.is_quick_play_singleplayer;
    if (key == "is_quick_play_multiplayer") return features.is_quick_play_multiplayer;
    if (key == "is_quick_play_realms") return features.is_quick_play_realms;
    return false;
}

}  // namespace

std::string_view to_string(OsKind os) {
    switch (os) {
        case OsKind::Windows: return "Windows";
        case OsKind::MacOs: return "MacOs";
        case OsKind::Linux: return "Linux";
        case OsKind::Other: return "Other";
    }
    return "Other";
}

std::string_view to_string(Arch arch) {
    switch (arch) {
        case Arch::X86: return "X86";
        case Arch::X86_64: return "X86_64";
        case Arch::Arm: return "Arm";
        case Arch::Aarch64: return "Aarch64";
        case Arch::Other: return "Other";
    }
    return "Other";
}

bool is_64_bit(Arch arch) { return arch == Arch::X86_64 || arch == Arch::Aarch64; }

Platform Platform::with_arch(Arch other) const {
    Platform copy = *this;
    copy.arch = other;
    return copy;
}

std::string kernel_release() {
    struct utsname names {};
    if (::uname(&names) != 0) return {};
    std::string out;
    for (char c : std::string_view(names.release, sizeof names.release)) {
        auto byte = static_cast<unsigned char>(c);
        if (byte == 0) continue;
        if (byte < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return out;
}

Platform Platform::host() {
    Platform platform;
    platform.os = OsKind::Linux;
    platform.os_version = kernel_release();
#if defined(__x86_64__)
    platform.arch = Arch::X86_64;
#elif defined(__aarch64__)
    platform.arch = Arch::Aarch64;
#elif defined(__i386__)
    platform.arch = Arch::X86;
#elif defined(__arm__)
    platform.arch = Arch::Arm;
#else
    platform.arch = Arch::Other;
#endif
    return platform;
}

Arch normalize_arch(std::string_view word) {
    auto lower = text::ascii_lower(text::trim(word));
    for (std::string_view w : {"x86", "i386", "i486", "i586", "i686", "ia32"})
        if (lower == w) return Arch::X86;
    for (std::string_view w : {"x64", "amd64", "x86_64", "x86-64"})
        if (lower == w) return Arch::X86_64;
    for (std::string_view w : {"arm", "arm32", "armv7", "armhf", "armv7l"})
        if (lower == w) return Arch::Arm;
    if (lower == "arm64" || lower == "aarch64") return Arch::Aarch64;
    return Arch::Other;
}

bool os_rule_matches(const model::OsRule& os, const Platform& platform) {
    if (os.name) {
        const auto& name = *os.name;
        bool matches = (platform.os == OsKind::Windows && name == "windows") ||
                       (platform.os == OsKind::MacOs && (name == "osx" || name == "macos")) ||
                       (platform.os == OsKind::Linux && name == "linux");
        if (!matches) return false;
    }
    if (os.version && !version_matches(*os.version, platform.os_version)) return false;
    if (os.arch) {
        auto arch = normalize_arch(*os.arch);
        if (arch == Arch::Other || arch != platform.arch) return false;
    }
    return true;
}

bool rule_applies(const model::Rule& rule, const Platform& platform, const RuleFeatures& features) {
    if (rule.os && !os_rule_matches(*rule.os, platform)) return false;
    if (!rule.features) return true;
    for (const auto& [key, wanted] : *rule.features)
        if (feature_value(features, key) != wanted) return false;
    return true;
}

bool rules_allow(const std::vector<model::Rule>& rules, const Platform& platform, const RuleFeatures& features) {
    if (rules.empty()) return true;
    bool allowed = false;
    for (const auto& rule : rules)
        if (rule_applies(rule, platform, features)) allowed = rule.action == model::RuleAction::Allow;
    return allowed;
}

}  // namespace zr_mc::version::rules

#include "zr_lang/lang.hpp"

#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace zr_lang {
namespace {

std::atomic<std::uint8_t> current_language{0};

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Trims Unicode white space at both ends (the ASCII set plus the multi-byte spaces that a
// hand-edited file may carry: NEL, NBSP, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
std::string_view trim_unicode(std::string_view text) {
    auto leading = [](std::string_view t) -> std::size_t {
        if (t.empty()) return 0;
        if (is_ascii_space(t[0])) return 1;
        auto u = [&](std::size_t i) { return static_cast<unsigned char>(t[i]); };
        if (t.size() >= 2 && u(0) == 0xC2 && (u(1) == 0x85 || u(1) == 0xA0)) return 2;
        if (t.size() >= 3 && u(0) == 0xE1 && u(1) == 0x9A && u(2) == 0x80) return 3;
        if (t.size() >= 3 && u(0) == 0xE2 && u(1) == 0x80 && (u(2) <= 0x8A || u(2) == 0xA8 || u(2) == 0xA9 || u(2) == 0xAF)) return 3;
        if (t.size() >= 3 && u(0) == 0xE2 && u(1) == 0x81 && u(2) == 0x9F) return 3;
        if (t.size() >= 3 && u(0) == 0xE3 && u(1) == 0x80 && u(2) == 0x80) return 3;
        return 0;
    };
    auto trailing = [&](std::string_view t) -> std::size_t {
        for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
            if (t.size() >= n && leading(t.substr(t.size() - n)) == n) return n;
        }
        return 0;
    };
    while (auto n = leading(text)) text.remove_prefix(n);
    while (auto n = trailing(text)) text.remove_suffix(n);
    return text;
}

std::optional<std::string> read_text(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return std::nullopt;
        return content;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<std::string_view> env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
}

}  // namespace

std::string_view to_string(Lang lang) {
    switch (lang) {
        case Lang::Tr: return "tr";
        case Lang::En: return "en";
    }
    return "tr";
}

std::optional<Lang> from_string(std::string_view text) {
    if (text == "tr") return Lang::Tr;
    if (text == "en") return Lang::En;
    return std::nullopt;
}

Pick read_pick(const std::filesystem::path& path) {
    auto content = read_text(path);
    if (!content) return std::nullopt;
    return from_string(trim_unicode(*content));
}

std::expected<void, std::error_code> write_pick(const std::filesystem::path& path, Pick pick) {
    std::string_view text = pick ? to_string(*pick) : std::string_view("auto");
    if (auto existing = read_text(path); existing && trim_unicode(*existing) == text) return {};
    auto temporary = path;
    temporary.replace_extension("tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return std::unexpected(std::error_code(errno ? errno : EIO, std::generic_category()));
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out) return std::unexpected(std::error_code(errno ? errno : EIO, std::generic_category()));
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) return std::unexpected(error);
    return {};
}

std::optional<std::string> first_locale(std::optional<std::string_view> language, std::optional<std::string_view> lc_all,
                                        std::optional<std::string_view> lc_messages, std::optional<std::string_view> lang) {
    std::vector<std::string> candidates;
    if (language) {
        std::string_view rest = *language;
        while (true) {
            auto colon = rest.find(':');
            candidates.emplace_back(rest.substr(0, colon));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (auto value : {lc_all, lc_messages, lang})
        if (value) candidates.emplace_back(*value);
    for (auto& candidate : candidates)
        if (!candidate.empty()) return candidate;
    return std::nullopt;
}

namespace {
// The zone's name as the system gives it.
std::optional<std::string> named_zone(std::optional<std::string_view> tz_variable, const std::filesystem::path& localtime,
                                      const std::filesystem::path& timezone_file);

// The zone database's other names of UTC; the launcher reports them all as "UTC".
std::optional<std::string> utc_as_utc(std::optional<std::string> name) {
    if (!name) return name;
    for (std::string_view alias : {"Etc/UTC", "Etc/UCT", "Etc/Universal", "Etc/Zulu", "UCT", "Universal", "Zulu"})
        if (*name == alias) return std::string("UTC");
    return name;
}
}  // namespace

std::optional<std::string> region_of(std::string_view locale) {
    // language[_territory][.codeset][@modifier], or a tag such as en-US.
    auto end = locale.find_first_of(".@");
    if (end != std::string_view::npos) locale = locale.substr(0, end);
    auto separator = locale.find_first_of("_-");
    if (separator == std::string_view::npos) return std::nullopt;
    auto territory = locale.substr(separator + 1);
    if (auto more = territory.find_first_of("_-"); more != std::string_view::npos) {
        // en-Latn-US: a four-letter script comes before the region.
        if (more == 4) territory = territory.substr(5);
        else territory = territory.substr(0, more);
    }
    bool letters = territory.size() == 2;
    for (char c : territory) letters = letters && std::isalpha(static_cast<unsigned char>(c));
    bool digits = territory.size() == 3;
    for (char c : territory) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (!letters && !digits) return std::nullopt;
    std::string region(territory);
    for (auto& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return region;
}

std::optional<std::string> zone_name(std::optional<std::string_view> tz_variable, const std::filesystem::path& localtime,
                                     const std::filesystem::path& timezone_file) {
    return utc_as_utc(named_zone(tz_variable, localtime, timezone_file));
}

namespace {
std::optional<std::string> named_zone(std::optional<std::string_view> tz_variable, const std::filesystem::path& localtime,
                                      const std::filesystem::path& timezone_file) {
    auto from_zone_path = [](std::string_view text) -> std::optional<std::string> {
        auto at = text.find("zoneinfo/");
        if (at == std::string_view::npos) return std::nullopt;
        std::string name(text.substr(at + 9));
        // The "posix/" and "right/" trees hold the same zones.
        for (std::string_view prefix : {"posix/", "right/"})
            if (name.starts_with(prefix)) name.erase(0, prefix.size());
        if (name.empty()) return std::nullopt;
        return name;
    };
    // A zone name ("UTC", "Turkey", "Europe/Istanbul"); a POSIX rule such as "<+03>-3" or
    // "EET-2EEST" names no zone.
    auto plain_name = [](std::string_view text) -> std::optional<std::string> {
        if (text.starts_with(':')) text.remove_prefix(1);
        if (text.empty() || !std::isalpha(static_cast<unsigned char>(text.front()))) return std::nullopt;
        bool has_digit = false;
        for (char c : text) {
            if (std::isdigit(static_cast<unsigned char>(c))) has_digit = true;
            else if (!std::isalpha(static_cast<unsigned char>(c)) && c != '/' && c != '_' && c != '-' && c != '+')
                return std::nullopt;
        }
        if (has_digit && text.find('/') == std::string_view::npos) return std::nullopt;
        return std::string(text);
    };
    if (tz_variable && !tz_variable->empty()) {
        std::string_view value = *tz_variable;
        if (value.starts_with(':')) value.remove_prefix(1);
        if (value.starts_with('/')) return from_zone_path(value);
        if (auto name = plain_name(value)) return name;
        return std::nullopt;
    }
    std::error_code error;
    auto target = std::filesystem::read_symlink(localtime, error);
    if (!error) {
        if (auto name = from_zone_path(target.string())) return name;
    }
    if (auto content = read_text(timezone_file)) {
        auto name = trim_unicode(*content);
        if (auto plain = plain_name(name)) return plain;
    }
    return std::nullopt;
}

}  // namespace

SystemLocale system_locale() {
    SystemLocale facts;
    facts.locale = first_locale(env("LANGUAGE"), env("LC_ALL"), env("LC_MESSAGES"), env("LANG"));
    facts.time_zone = zone_name(env("TZ"), "/etc/localtime", "/etc/timezone");
    if (facts.locale) facts.region = region_of(*facts.locale);
    return facts;
}

Lang resolve(Pick pick, const SystemLocale& system) {
    if (pick) return *pick;
    if (system.time_zone) {
        auto zone = lower_ascii(*system.time_zone);
        for (std::string_view turkish : {"turkey", "asia/istanbul", "asia/famagusta", "europe/istanbul"})
            if (zone == turkish) return Lang::Tr;
    }
    if (!system.locale) return Lang::En;
    std::string_view locale = system.locale.value();
    while (!locale.empty() && is_ascii_space(locale.front())) locale.remove_prefix(1);
    while (!locale.empty() && is_ascii_space(locale.back())) locale.remove_suffix(1);
    auto language = locale.substr(0, locale.find_first_of("-.@_"));
    return language.size() == 2 && lower_ascii(language) == "tr" ? Lang::Tr : Lang::En;
}

Lang current() { return current_language.load(std::memory_order_relaxed) == 1 ? Lang::En : Lang::Tr; }

void set_current(Lang lang) { current_language.store(lang == Lang::En ? 1 : 0, std::memory_order_relaxed); }

}  // namespace zr_lang

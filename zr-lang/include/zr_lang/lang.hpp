// The language of the launcher's own texts: the player's pick, the system's facts and the
// one process-wide current language that every text reads when it is built.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <expected>

namespace zr_lang {

// A language of the launcher's own texts.
enum class Lang : std::uint8_t {
    // Turkish: the launcher's first language, and the backend's until the UI says otherwise.
    Tr,
    En,
};

// "tr" or "en".
std::string_view to_string(Lang lang);
// Exactly "tr" or "en"; any other text gives nothing.
std::optional<Lang> from_string(std::string_view text);

// The player's pick: a language, or none for automatic.
using Pick = std::optional<Lang>;

// What the system says about the user's language, read once at start-up.
struct SystemLocale {
    std::optional<std::string> locale;     // the most preferred locale, e.g. "tr_TR.UTF-8"
    std::optional<std::string> time_zone;  // e.g. "Europe/Istanbul", "UTC"
    std::optional<std::string> region{};    // the locale's country, e.g. "TR" for en_TR.UTF-8
};

// Reads a pick file ("tr", "en" or "auto"); anything unreadable or unknown is automatic.
Pick read_pick(const std::filesystem::path& path);
// Keeps the pick; leaves the file alone when it already says the same.
std::expected<void, std::error_code> write_pick(const std::filesystem::path& path, Pick pick);

// The system's preferred locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) and time-zone name.
SystemLocale system_locale();

// The first preferred locale from the values of LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
std::optional<std::string> first_locale(std::optional<std::string_view> language, std::optional<std::string_view> lc_all,
                                        std::optional<std::string_view> lc_messages, std::optional<std::string_view> lang);

// The country code of a locale ("en_TR.UTF-8" and "en-TR" give "TR"); none without one.
std::optional<std::string> region_of(std::string_view locale);

// The name of the zone that the TZ value or the /etc/localtime link names, if any; UTC under
// any of its names is "UTC".
std::optional<std::string> zone_name(std::optional<std::string_view> tz_variable, const std::filesystem::path& localtime,
                                     const std::filesystem::path& timezone_file);

Lang resolve(Pick pick, const SystemLocale& system);

Lang current();
void set_current(Lang lang);

// Picks one of two texts by the current language.
inline std::string_view text(std::string_view tr, std::string_view en) { return current() == Lang::Tr ? tr : en; }

}  // namespace zr_lang

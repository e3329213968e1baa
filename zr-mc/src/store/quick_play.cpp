#include "zr_mc/store/quick_play.hpp"

#include <zr_json/json.hpp>
#include <zr_json/strict.hpp>

#include <array>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <chrono>
#include "../text.hpp"

namespace zr_mc::store::quick_play {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t sequence_length(unsigned char lead) {
    return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
}

// Whether the code point at `at` is Unicode White_Space; gives its length in `length`.
bool white_space_at(std::string_view text, std::size_t at, std::size_t& length) {
    static constexpr std::array<std::string_view, 19> spaces = {
        " ", "\t", "\n", "\v", "\f", "\r", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\xA8",
        "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80", "\xE2\x80\x80", "\xE2\x80\x81",
        "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84"};
    auto rest = text.substr(at);
    for (auto space : spaces)
        if (rest.starts_with(space)) {
            length = space.size();
            return true;
        }
    // U+2005 to U+200A
    if (rest.size() >= 3 && rest[0] == '\xE2' && rest[1] == '\x80' && static_cast<unsigned char>(rest[2]) >= 0x85 &&
        static_cast<unsigned char>(rest[2]) <= 0x8A) {
        length = 3;
        return true;
    }
    return false;
}

bool blank(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 0;
        if (!white_space_at(text, at, length))
            return false;
        at += length;
    }
    return true;
}

std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        char c = text[at + i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<RawQuickPlayEntry> read_raw(const zr_json::Json& value) {
    if (!value.is_object())
        return std::nullopt;
    RawQuickPlayEntry raw;
    bool type = false, id = false;
    for (auto it = value.begin(); it != value.end(); ++it) {
        const auto& key = it.key();
        if (key == "type" || key == "id" || key == "name") {
            auto text = zr_json::read_string(it.value());
            if (!text)
                return std::nullopt;
            (key == "type" ? (type = true, raw.type) : key == "id" ? (id = true, raw.id) : raw.name) = std::move(*text);
        } else if (key == "lastPlayedTime" && !it.value().is_null()) {
            auto text = zr_json::read_string(it.value());
            if (!text)
                return std::nullopt;
            raw.last_played_time = std::move(*text);
        }
    }
    if (!type || !id)
        return std::nullopt;
    return raw;
}

bool valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size() || (length == 2 && lead < 0xC2) || lead > 0xF4)
            return false;
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

}  // namespace

std::string unescape_backslashes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '\\') {
            out.push_back(text[i++]);
            continue;
        }
        if (i + 1 >= text.size()) {
            out.push_back('\\');
            ++i;
            continue;
        }
        char next = text[i + 1];
        switch (next) {
        case '"': case '\'': case '/': case '\\':
            out.push_back(next);
            i += 2;
            continue;
        case 'b': out.push_back('\b'); i += 2; continue;
        case 'f': out.push_back('\f'); i += 2; continue;
        case 'n': out.push_back('\n'); i += 2; continue;
        case 'r': out.push_back('\r'); i += 2; continue;
        case 't': out.push_back('\t'); i += 2; continue;
        case 'u': break;
        default:
            // Unknown escapes stay, the character after the backslash whole (it may be UTF-8).
            out.push_back('\\');
            out.append(text.substr(i + 1, sequence_length(static_cast<unsigned char>(next))));
            i += 1 + sequence_length(static_cast<unsigned char>(next));
            continue;
        }
        // "\u" and up to four further characters, each of which may be several bytes.
        std::size_t end = i + 2;
        std::size_t taken = 0;
        while (taken < 4 && end < text.size()) {
            end += sequence_length(static_cast<unsigned char>(text[end]));
            ++taken;
        }
        end = std::min(end, text.size());
        char32_t code = 0;
        bool ok = taken == 4 && end == i + 6;
        for (std::size_t k = i + 2; ok && k < i + 6; ++k) {
            auto v = hex_value(text[k]);
            ok = v >= 0;
            code = (code << 4) | static_cast<char32_t>(v < 0 ? 0 : v);
        }
        if (ok && (code < 0xD800 || code > 0xDFFF))
            zr_mc::text::append_utf8(out, code);
        else
            out.append(text.substr(i, end - i));
        i = end;
    }
    return out;
}

std::optional<std::int64_t> parse_rfc3339_ms(std::string_view text) {
    auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    static constexpr int month_days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    if (*month < 1 || *month > 12 || *day < 1 || *day > month_days[*month - 1] ||
        (*month == 2 && *day == 29 && !leap) || *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    std::size_t at = 19;
    std::int64_t millis = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        std::size_t first = at;
        std::int64_t scale = 100;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            millis += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == first)
            return std::nullopt;
    }
    if (at >= text.size())
        return std::nullopt;
    std::int64_t offset_minutes = 0;
    if (text[at] == 'Z' || text[at] == 'z') {
        ++at;
    } else if (text[at] == '+' || text[at] == '-') {
        auto oh = digits(text, at + 1, 2), om = digits(text, at + 4, 2);
        if (!oh || !om || at + 3 >= text.size() || text[at + 3] != ':' || *oh > 23 || *om > 59)
            return std::nullopt;
        offset_minutes = (*oh * 60 + *om) * (text[at] == '-' ? -1 : 1);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;
    // A leap second counts as the last second of its minute.
    auto date = std::chrono::year(*year) / std::chrono::month(static_cast<unsigned>(*month)) /
                std::chrono::day(static_cast<unsigned>(*day));
    auto days = std::chrono::sys_days(date).time_since_epoch().count();
    auto seconds = static_cast<std::int64_t>(days) * 86400 +
                   *hour * 3600 + *minute * 60 + std::min(*second, 59) - offset_minutes * 60;
    return seconds * 1000 + millis;
}

std::optional<QuickPlayEntry> QuickPlayEntry::from_raw(RawQuickPlayEntry raw) {
    QuickPlayEntry entry;
    if (raw.type == "singleplayer")
        entry.kind = QuickPlayKind::Singleplayer;
    else if (raw.type == "multiplayer")
        entry.kind = QuickPlayKind::Multiplayer;
    else if (raw.type == "realms")
        entry.kind = QuickPlayKind::Realms;
    else
        return std::nullopt;
    entry.identifier = unescape_backslashes(raw.id);
    if (blank(entry.identifier))
        return std::nullopt;
    entry.name = std::move(raw.name);
    if (raw.last_played_time)
        entry.last_played_ms = parse_rfc3339_ms(*raw.last_played_time);
    return entry;
}

std::optional<QuickPlayEntry> latest_quick_play_entry(std::string_view text) {
    while (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    auto document = zr_json::parse_strict(text);
    if (!document || !document->is_array())
        return std::nullopt;
    std::optional<QuickPlayEntry> best;
    for (const auto& element : *document) {
        auto raw = read_raw(element);
        if (!raw)
            return std::nullopt;
        auto entry = QuickPlayEntry::from_raw(std::move(*raw));
        if (!entry)
            continue;
        // An entry without a time ranks below every entry with one; the later of equals wins.
        if (!best || entry->last_played_ms >= best->last_played_ms)
            best = std::move(entry);
    }
    return best;
}

std::optional<QuickPlayLog> read_quick_play_log(const std::filesystem::path& game_dir) {
    auto path = game_dir / "quickPlay" / "log.json";
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !valid_utf8(text))
        return std::nullopt;
    auto entry = latest_quick_play_entry(text);
    if (!entry)
        return std::nullopt;
    QuickPlayLog log{std::move(*entry), std::nullopt};
    const auto& id = log.entry.identifier;
    if (log.entry.kind == QuickPlayKind::Singleplayer && id != "." && id != ".." &&
        id.find_first_of("/\\") == std::string::npos) {
        auto world = game_dir / "saves" / id;
        if (::stat(world.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            log.world = world;
    }
    return log;
}

}  // namespace zr_mc::store::quick_play

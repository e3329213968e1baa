#include "zr_auth/model.hpp"

#include <fmt/format.h>

#include "zr_net/hash.hpp"

namespace zr_auth::model {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::expected<Uuid, std::string> Uuid::parse(std::string_view text) {
    std::string_view body = text;
    if (starts_with_ignoring_case(body, "urn:uuid:")) body.remove_prefix(9);
    else if (body.size() >= 2 && body.front() == '{' && body.back() == '}') body = body.substr(1, body.size() - 2);
    bool hyphenated = body.size() == 36;
    if (body.size() != 32 && !hyphenated)
        return std::unexpected(fmt::format("invalid length: expected 32 or 36 characters, found {}", body.size()));
    Uuid uuid;
    std::size_t digit = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (hyphenated && (i == 8 || i == 13 || i == 18 || i == 23)) {
            if (body[i] != '-') return std::unexpected(fmt::format("invalid group separator at {}", i + 1));
            continue;
        }
        int value = hex_value(body[i]);
        if (value < 0) return std::unexpected(fmt::format("invalid character `{}` at {}", body[i], i + 1));
        auto& byte = uuid.bytes[digit / 2];
        byte = static_cast<std::uint8_t>(digit % 2 == 0 ? value << 4 : byte | value);
        ++digit;
    }
    return uuid;
}

std::string Uuid::simple() const { return zr_net::hash::hex_text(bytes); }

std::string Uuid::to_string() const {
    auto s = simple();
    return s.substr(0, 8) + "-" + s.substr(8, 4) + "-" + s.substr(12, 4) + "-" + s.substr(16, 4) + "-" + s.substr(20);
}

std::expected<Time, std::string> parse_time(std::string_view text) {
    using namespace std::chrono;
    auto fail = [&](std::string_view why) { return std::unexpected(fmt::format("invalid time `{}`: {}", text, why)); };
    std::size_t at = 0;
    auto number = [&](std::size_t width) -> std::optional<int> {
        if (at + width > text.size()) return std::nullopt;
        int value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            char c = text[at + i];
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        at += width;
        return value;
    };
    auto expect = [&](std::string_view chars) {
        if (at < text.size() && chars.find(text[at]) != std::string_view::npos) {
            ++at;
            return true;
        }
        return false;
    };
    auto y = number(4);
    if (!y || !expect("-")) return fail("bad date");
    auto mo = number(2);
    if (!mo || !expect("-")) return fail("bad date");
    auto d = number(2);
    if (!d || !expect("Tt ")) return fail("bad date");
    auto h = number(2);
    if (!h || !expect(":")) return fail("bad time");
    auto mi = number(2);
    if (!mi || !expect(":")) return fail("bad time");
    auto s = number(2);
    if (!s) return fail("bad time");
    year_month_day date{year{*y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}};
    if (!date.ok() || *h > 23 || *mi > 59 || *s > 59) return fail("out of range");
    std::int64_t nanos = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        std::size_t digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            if (digits < 9) nanos = nanos * 10 + (text[at] - '0');
            ++digits;
            ++at;
        }
        if (digits == 0) return fail("empty fraction");
        for (std::size_t i = digits; i < 9; ++i) nanos *= 10;
    }
    minutes offset{0};
    if (expect("Zz")) {
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        int sign = text[at] == '-' ? -1 : 1;
        ++at;
        auto oh = number(2);
        if (!oh || !expect(":")) return fail("bad offset");
        auto om = number(2);
        if (!om || *oh > 23 || *om > 59) return fail("bad offset");
        offset = minutes(sign * (*oh * 60 + *om));
    } else {
        return fail("missing offset");
    }
    if (at != text.size()) return fail("trailing characters");
    // Whole seconds first: a four-digit year can lie beyond what nanoseconds since 1970 hold
    // (1677 to 2262), and such a time is refused rather than wrapped.
    auto whole = sys_seconds(sys_days(date)) + hours(*h) + minutes(*mi) + seconds(*s) - offset;
    constexpr auto earliest = floor<seconds>(Time::min()) + seconds(1);
    constexpr auto latest = floor<seconds>(Time::max()) - seconds(1);
    if (whole < earliest || whole > latest) return fail("out of range");
    return Time(whole) + nanoseconds(nanos);
}

std::string format_time(Time time) {
    using namespace std::chrono;
    auto day_point = floor<days>(time);
    year_month_day date{day_point};
    hh_mm_ss clock{floor<nanoseconds>(time - day_point)};
    auto text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                            static_cast<unsigned>(date.day()), clock.hours().count(), clock.minutes().count(), clock.seconds().count());
    if (auto nanos = clock.subseconds().count(); nanos != 0) {
        auto fraction = fmt::format("{:09}", nanos);
        while (fraction.back() == '0') fraction.pop_back();
        text += "." + fraction;
    }
    return text + "Z";
}

std::string_view to_string(AccountKind kind) {
    switch (kind) {
        case AccountKind::Microsoft: return "microsoft";
        case AccountKind::Offline: return "offline";
    }
    return "offline";
}

std::string_view to_string(SkinVariant variant) {
    switch (variant) {
        case SkinVariant::Classic: return "classic";
        case SkinVariant::Slim: return "slim";
    }
    return "classic";
}

std::optional<AccountKind> account_kind_from(std::string_view text) {
    if (text == "microsoft") return AccountKind::Microsoft;
    if (text == "offline") return AccountKind::Offline;
    return std::nullopt;
}

std::optional<SkinVariant> skin_variant_from(std::string_view text) {
    if (text == "classic") return SkinVariant::Classic;
    if (text == "slim") return SkinVariant::Slim;
    return std::nullopt;
}

}  // namespace zr_auth::model

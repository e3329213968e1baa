#include "text.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include "zr_mc/instance/store.hpp"
#include "zr_mc/text.hpp"

namespace zr_content::text {

char32_t next_scalar(std::string_view text, std::size_t& at) {
    auto [c, length] = zr_mc::text::decode(text, at);
    at += length;
    return c;
}

bool is_unicode_space(char32_t c) { return zr_mc::text::is_space(c); }

bool is_control(char32_t c) { return c <= 0x1f || (c >= 0x7f && c <= 0x9f); }

bool has_control(std::string_view text) {
    for (std::size_t at = 0; at < text.size();)
        if (is_control(next_scalar(text, at))) return true;
    return false;
}

std::string_view trim_unicode_end(std::string_view text) {
    // Walk forward, remembering where the last character that is not white space ended.
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();)
        if (!is_unicode_space(next_scalar(text, at))) end = at;
    return text.substr(0, end);
}

std::string_view trim_unicode(std::string_view text) { return zr_mc::text::trim(text); }

std::string unicode_lower(std::string_view text) { return zr_mc::instance::store::lower_case(text); }

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::optional<std::string> folded_hex(std::string_view text, std::size_t length) {
    auto trimmed = trim_unicode(text);
    if (trimmed.size() != length) return std::nullopt;
    std::string out;
    out.reserve(length);
    for (char c : trimmed) {
        if (!is_hex_digit(c)) return std::nullopt;
        out += (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

bool is_web_url(std::string_view text, bool allow_http) {
    auto parsed = boost::urls::parse_uri(text);
    if (!parsed) return false;
    std::string scheme(parsed->scheme());
    for (auto& c : scheme)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (scheme != "https" && !(allow_http && scheme == "http")) return false;
    return parsed->has_authority() && !parsed->encoded_host().empty();
}

}  // namespace zr_content::text

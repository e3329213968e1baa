#include "zr_auth/texture_url.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include <algorithm>
#include <cctype>

namespace zr_auth::skins {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The port an address names, with the scheme's default port counting as none.
std::string explicit_port(const boost::urls::url_view& address) {
    if (!address.has_port()) return {};
    const std::string port(address.port());
    const auto scheme = lower(address.scheme());
    if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443")) return {};
    return port;
}

}  // namespace

bool is_texture_url(std::string_view url, std::string_view texture_host) {
    auto parsed = boost::urls::parse_uri(url);
    auto host = boost::urls::parse_uri(texture_host);
    if (!parsed || !host) return false;
    const auto scheme = lower(parsed->scheme());
    if (scheme != "http" && scheme != "https") return false;
    if (!parsed->has_authority() || parsed->has_password() || !parsed->encoded_user().empty()) return false;
    return lower(parsed->encoded_host()) == lower(host->encoded_host()) && explicit_port(*parsed) == explicit_port(*host);
}

std::optional<std::string> texture_id_from_url(std::string_view url) {
    auto parsed = boost::urls::parse_uri(url);
    if (!parsed) return std::nullopt;
    constexpr std::string_view prefix = "/texture/";
    std::string_view path = parsed->encoded_path();
    if (!path.starts_with(prefix)) return std::nullopt;
    path.remove_prefix(prefix.size());
    if (path.empty() || path.size() > 128) return std::nullopt;
    if (!std::ranges::all_of(path, [](unsigned char c) { return std::isxdigit(c) != 0; })) return std::nullopt;
    return lower(path);
}

}  // namespace zr_auth::skins

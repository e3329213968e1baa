#include "zr_mc/modrinth/client.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "zr_log/log.hpp"
#include "zr_net/client.hpp"
#include "zr_net/request.hpp"
#include "zr_json/strict.hpp"
#include "zr_rt/time.hpp"

namespace zr_mc::modrinth {

namespace {

namespace asio = boost::asio;
using zr_net::error::DownloadError;
using zr_net::error::TransportClass;

constexpr const char* client_log = "zr_mc::modrinth";
constexpr std::uint32_t most_retries = 3;

bool segment_byte_kept(unsigned char c) {
    if (c <= 0x20 || c >= 0x7F) return false;
    return std::string_view("\"#<>?`{}/%").find(static_cast<char>(c)) == std::string_view::npos;
}

std::string encode_segment(std::string_view segment) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : segment) {
        if (segment_byte_kept(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

// An absolute https address with a host, and nothing after its path.
bool usable_base(std::string_view base) {
    if (!base.starts_with("https://")) return false;
    const auto rest = base.substr(8);
    if (rest.empty() || rest.front() == '/') return false;
    return rest.find_first_of("?#\\ \t\r\n") == std::string_view::npos;
}

std::string join_path(const std::vector<std::string>& segments) {
    std::string out;
    for (const auto& segment : segments) out += (out.empty() ? "" : "/") + segment;
    return out;
}

bool retried_transport(const zr_net::error::TransportError& failure) {
    return failure.kind == TransportClass::Connect || failure.kind == TransportClass::Timeout ||
           failure.kind == TransportClass::Exchange;
}

std::optional<double> seconds_of(std::string_view value) {
    for (unsigned char c : value)
        if (c != '\t' && (c < 0x20 || c > 0x7E)) return std::nullopt;
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    double number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || std::isnan(number))
        return std::nullopt;
    return number;
}

}  // namespace

ModrinthClient::ModrinthClient(std::string base, std::shared_ptr<const zr_net::client::HttpClient> http)
    : base_(std::move(base)), http_(std::move(http)) {
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
}

std::expected<std::string, Error> ModrinthClient::endpoint(const std::vector<std::string>& segments,
                                                           const QueryPairs& query) const {
    if (!usable_base(base_)) return std::unexpected(Error::invalid_data("bad Modrinth API URL " + base_));
    std::string url = base_;
    for (const auto& segment : segments) {
        if (segment.empty() || segment == "." || segment == "..")
            return std::unexpected(Error::invalid_data("not a Modrinth id: " + segment));
        url += "/" + encode_segment(segment);
    }
    if (!query.empty()) url += "?" + zr_net::request::form_encode(query);
    return url;
}

std::chrono::milliseconds modrinth_rate_limit(
    const std::function<std::optional<std::string>(std::string_view)>& header) {
    double seconds = 2;
    for (const char* name : {"x-ratelimit-reset", "retry-after"}) {
        const auto value = header(name);
        if (!value) continue;
        if (auto number = seconds_of(*value)) {
            seconds = *number;
            break;
        }
    }
    seconds = std::clamp(seconds, 1.0, 60.0);
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(seconds * 1000)));
}

asio::awaitable<std::expected<std::optional<nlohmann::json>, DownloadError>> ModrinthClient::send(
    std::string method, std::string url, const nlohmann::json* body) const {
    for (std::uint32_t retry = 0;; ++retry) {
        zr_net::request::Request request = zr_net::request::Request::get(url);
        if (method == "POST") request = zr_net::request::Request::post_json(url, body ? body->dump() : "null");
        auto reply = co_await zr_net::request::fetch(*http_, std::move(request));
        std::chrono::milliseconds wait = retry_base * (1 << std::min<std::uint32_t>(retry, 16));
        if (!reply) {
            if (!retried_transport(reply.error()) || retry >= most_retries)
                co_return std::unexpected(DownloadError::request(url, std::move(reply.error())));
        } else if (reply->status >= 200 && reply->status < 300) {
            try {
                co_return nlohmann::json::parse(reply->body.begin(), reply->body.end());
            } catch (const nlohmann::json::exception& broken) {
                co_return std::unexpected(DownloadError::json(url, broken.what()));
            }
        } else if (reply->status == 404) {
            co_return std::optional<nlohmann::json>{};
        } else if (reply->status == 429 && retry < most_retries) {
            wait = modrinth_rate_limit([&](std::string_view name) { return reply->header(name); });
            ZR_WARN(client_log, "Modrinth rate limit hit, waiting", {"url", url},
                    {"wait_secs", std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait).count())});
        } else if ((reply->status != 408 && reply->status < 500) || reply->status > 599 || retry >= most_retries) {
            co_return std::unexpected(DownloadError::http_status(url, reply->status));
        }
        ZR_DEBUG(client_log, "retrying Modrinth request", {"url", url}, {"attempt", std::to_string(retry)});
        co_await zr_rt::sleep_for(wait);
    }
}

asio::awaitable<std::expected<std::vector<ModrinthVersion>, Error>> ModrinthClient::get_versions(
    std::vector<std::string> segments, QueryPairs query) const {
    const auto label = "Modrinth " + join_path(segments);
    auto url = endpoint(segments, query);
    if (!url) co_return std::unexpected(std::move(url.error()));
    auto answer = co_await send("GET", std::move(*url));
    if (!answer) co_return std::unexpected(Error::from_download(std::move(answer.error())));
    if (!*answer) co_return std::unexpected(Error::not_found(label));
    camel_case_keys(**answer);
    auto versions = models::read_version_list(**answer);
    if (!versions) co_return std::unexpected(Error::invalid_json(label, std::move(versions.error())));
    co_return std::move(*versions);
}

asio::awaitable<std::expected<std::optional<ModrinthVersion>, Error>> ModrinthClient::get_version(std::string id) const {
    const std::vector<std::string> segments{std::string("version"), id};
    const auto label = "Modrinth " + join_path(segments);
    auto url = endpoint(segments, {});
    if (!url) co_return std::unexpected(std::move(url.error()));
    auto answer = co_await send("GET", std::move(*url));
    if (!answer) co_return std::unexpected(Error::from_download(std::move(answer.error())));
    if (!*answer) co_return std::optional<ModrinthVersion>{};
    camel_case_keys(**answer);
    auto version = models::read_modrinth_version(**answer);
    if (!version) co_return std::unexpected(Error::invalid_json(label, std::move(version.error())));
    co_return std::move(*version);
}

asio::awaitable<std::expected<std::vector<ModrinthVersion>, Error>> ModrinthClient::list_project_versions(
    std::string project_id, std::vector<std::string> loaders, std::vector<std::string> game_versions) const {
    QueryPairs query;
    query.emplace_back(std::string("include_changelog"), std::string("false"));
    if (!loaders.empty()) query.emplace_back(std::string("loaders"), nlohmann::json(loaders).dump());
    if (!game_versions.empty()) query.emplace_back(std::string("game_versions"), nlohmann::json(game_versions).dump());
    std::vector<std::string> segments{std::string("project"), std::move(project_id), std::string("version")};
    auto listing = get_versions(std::move(segments), std::move(query));
    co_return co_await std::move(listing);
}

std::string camel_case_key(std::string_view key) {
    if (key.find('_') == std::string_view::npos) return std::string(key);
    std::string out;
    bool upper = false;
    for (char c : key) {
        if (c == '_') {
            if (out.empty()) out += c;
            else upper = true;
            continue;
        }
        out += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return out;
}

void camel_case_keys(nlohmann::json& value) {
    if (value.is_array()) {
        for (auto& element : value) camel_case_keys(element);
        return;
    }
    if (!value.is_object()) return;
    auto rebuilt = nlohmann::json::object();
    // The object keeps its keys in byte order: of two keys that meet, the later one wins.
    for (auto& [key, member] : value.items()) {
        camel_case_keys(member);
        rebuilt[camel_case_key(key)] = std::move(member);
    }
    value = std::move(rebuilt);
}

namespace {

bool same_loader(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::string quoted_list(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (const auto& text : texts) {
        if (out.size() > 1) out += ", ";
        out += nlohmann::json(text).dump();
    }
    return out + "]";
}

}  // namespace

bool ModrinthResolveTarget::accepts(const ModrinthVersion& version) const {
    const bool loader_fits =
        loaders.empty() || std::ranges::any_of(version.loaders, [&](const std::string& offered) {
            return std::ranges::any_of(loaders, [&](const std::string& wanted) { return same_loader(offered, wanted); });
        });
    const bool game_fits =
        game_versions.empty() || std::ranges::any_of(version.game_versions, [&](const std::string& offered) {
            return std::ranges::find(game_versions, offered) != game_versions.end();
        });
    return loader_fits && game_fits;
}

std::string to_string(const ModrinthResolveTarget& target) {
    return "ModrinthResolveTarget { loaders: " + quoted_list(target.loaders) +
           ", game_versions: " + quoted_list(target.game_versions) + " }";
}

const ModrinthVersion* best_compatible_version(const std::vector<ModrinthVersion>& versions,
                                               const ModrinthResolveTarget& target) {
    using models::ModrinthVersionType;
    std::vector<const ModrinthVersion*> kept;
    for (const auto& version : versions)
        if (target.accepts(version)) kept.push_back(&version);
    for (auto type : {ModrinthVersionType::Release, ModrinthVersionType::Beta, ModrinthVersionType::Alpha})
        for (const auto* version : kept)
            if (version->version_type == type) return version;
    return kept.empty() ? nullptr : kept.front();
}

asio::awaitable<std::expected<std::optional<ModrinthVersion>, Error>> latest_compatible_version(
    const ModrinthClient& client, std::string project_id, ModrinthResolveTarget target) {
    auto versions = co_await client.list_project_versions(std::move(project_id), target.loaders, target.game_versions);
    if (!versions) co_return std::unexpected(std::move(versions.error()));
    // The API's own filtering is not relied on.
    if (const auto* best = best_compatible_version(*versions, target)) co_return *best;
    co_return std::optional<ModrinthVersion>{};
}

}  // namespace zr_mc::modrinth

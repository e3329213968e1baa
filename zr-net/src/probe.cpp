#include "zr_net/probe.hpp"

#include <boost/asio/this_coro.hpp>
#include <curl/curl.h>

#include <zr_rt/runtime.hpp>

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <limits>

#include "zr_net/request.hpp"

namespace zr_net::probe {

namespace asio = boost::asio;

std::string_view to_string(ProbeClass value) {
    switch (value) {
    case ProbeClass::Answered: return "answered";
    case ProbeClass::Dns: return "dns";
    case ProbeClass::Timeout: return "timeout";
    case ProbeClass::Refused: return "refused";
    case ProbeClass::Tls: return "tls";
    case ProbeClass::Other: return "other";
    }
    return "other";
}

namespace {

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool contains_any(std::string_view text, std::initializer_list<std::string_view> needles) {
    for (auto needle : needles)
        if (text.find(needle) != std::string_view::npos) return true;
    return false;
}

bool is_tls_code(int code) {
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED: return true;
    default: return false;
    }
}

}  // namespace

ProbeClass classify_sources(bool client_timeout, const std::vector<ProbeSource>& sources) {
    if (client_timeout) return ProbeClass::Timeout;
    for (const auto& source : sources)
        if (source.io_kind == "timed out") return ProbeClass::Timeout;
    for (const auto& source : sources) {
        if (source.io_kind == "connection refused") return ProbeClass::Refused;
        if (source.os_code && (*source.os_code == 111 || *source.os_code == 61 || *source.os_code == 10061))
            return ProbeClass::Refused;
    }
    for (const auto& source : sources) {
        if (source.os_code && (*source.os_code == 11001 || *source.os_code == 11004)) return ProbeClass::Dns;
        if (contains_any(ascii_lower(source.text),
                         {"dns error", "failed to lookup address", "no such host is known", "nodename nor servname",
                          "name or service not known", "temporary failure in name resolution",
                          "no address associated with"}))
            return ProbeClass::Dns;
    }
    for (const auto& source : sources)
        if (contains_any(ascii_lower(source.text), {"certificate", "tls", "ssl", "handshake", "schannel", "x509"}))
            return ProbeClass::Tls;
    return ProbeClass::Other;
}

ProbeClass classify_error(const error::TransportError& failure) {
    // The client's failure is one error with an optional system error beneath it; curl's
    // result code stands in for the library's own wording where its text is not telling.
    std::vector<ProbeSource> sources;
    sources.push_back(ProbeSource{ascii_lower(failure.text), std::nullopt, std::nullopt});
    if (failure.curl_code == CURLE_COULDNT_RESOLVE_HOST || failure.curl_code == CURLE_COULDNT_RESOLVE_PROXY)
        sources.push_back(ProbeSource{"dns error", std::nullopt, std::nullopt});
    if (is_tls_code(failure.curl_code)) sources.push_back(ProbeSource{"tls handshake failed", std::nullopt, std::nullopt});
    if (failure.os_error != 0) {
        ProbeSource io{std::string(), failure.os_error, std::nullopt};
        if (failure.os_error == ETIMEDOUT) io.io_kind = "timed out";
        else if (failure.os_error == ECONNREFUSED) io.io_kind = "connection refused";
        else io.io_kind = "other";
        sources.push_back(std::move(io));
    }
    const bool client_timeout = failure.kind == error::TransportClass::Timeout ||
                                failure.curl_code == CURLE_OPERATION_TIMEDOUT;
    return classify_sources(client_timeout, sources);
}

namespace {

std::optional<std::int64_t> parse_decimal(std::string_view text, bool allow_sign) {
    bool negative = false;
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    else if (allow_sign && !text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
    return negative ? -value : value;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::optional<std::int64_t> parse_http_date(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t i = 0;
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
    while (i < text.size()) {
        while (i < text.size() && is_space(text[i])) ++i;
        std::size_t start = i;
        while (i < text.size() && !is_space(text[i])) ++i;
        if (i > start) pieces.push_back(text.substr(start, i - start));
    }
    if (pieces.size() != 6) return std::nullopt;
    if (pieces[0].size() != 4 || pieces[0].back() != ',') return std::nullopt;
    auto day = parse_decimal(pieces[1], false);
    if (!day || *day > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    static constexpr std::array<std::string_view, 12> months{"jan", "feb", "mar", "apr", "may", "jun",
                                                             "jul", "aug", "sep", "oct", "nov", "dec"};
    const auto month_word = ascii_lower(pieces[2]);
    unsigned month = 0;
    for (unsigned m = 0; m < months.size(); ++m)
        if (month_word == months[m]) month = m + 1;
    if (month == 0) return std::nullopt;
    auto year = parse_decimal(pieces[3], true);
    if (!year) return std::nullopt;
    std::array<std::int64_t, 3> clock{};
    std::string_view time = pieces[4];
    for (int part = 0; part < 3; ++part) {
        auto colon = time.find(':');
        if ((part < 2) == (colon == std::string_view::npos)) return std::nullopt;
        auto value = parse_decimal(part < 2 ? time.substr(0, colon) : time, false);
        if (!value) return std::nullopt;
        clock[part] = *value;
        if (part < 2) time.remove_prefix(colon + 1);
    }
    if (pieces[5] != "GMT") return std::nullopt;
    if (*year < 1970 || *year > 9999) return std::nullopt;
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    static constexpr std::array<int, 12> lengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int length = month == 2 && leap ? 29 : lengths[month - 1];
    if (*day < 1 || *day > length || clock[0] > 23 || clock[1] > 59 || clock[2] > 60) return std::nullopt;
    return days_from_civil(*year, month, static_cast<unsigned>(*day)) * 86400 + clock[0] * 3600 + clock[1] * 60 +
           clock[2];
}

namespace {

bool visible_ascii(std::string_view value) {
    for (unsigned char c : value)
        if (!(c == '\t' || (c >= 0x20 && c <= 0x7e))) return false;
    return true;
}

}  // namespace

asio::awaitable<ProbeResult> probe_request(const client::HttpClient& client, request::Request request,
                                           std::chrono::milliseconds timeout) {
    const auto started = std::chrono::steady_clock::now();
    request.timeout = timeout;
    auto sending = client.send(request);
    auto answer = co_await std::move(sending);
    ProbeResult result;
    const auto elapsed = std::chrono::steady_clock::now() - started;
    result.latency = elapsed.count() < 0 ? std::chrono::nanoseconds(0)
                                         : std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed);
    result.local_time = std::chrono::system_clock::now();
    if (!answer) {
        result.probe_class = classify_error(answer.error());
        co_return result;
    }
    result.probe_class = ProbeClass::Answered;
    result.status = answer->status();
    if (auto date = answer->header("date"); date && visible_ascii(*date)) result.server_time = parse_http_date(*date);
    co_return result;  // the answer is dropped here: no body is read
}

asio::awaitable<ProbeResult> check_reachable(const client::HttpClient& client, std::string url,
                                             std::chrono::milliseconds timeout, bool use_get) {
    auto request = request::Request::get(std::move(url));
    if (!use_get) request.method = request::Method::Head;
    auto probe = probe_request(client, std::move(request), timeout);
    co_return co_await std::move(probe);
}

asio::awaitable<ProbeResult> check_without_redirects(std::string user_agent, std::string url,
                                                     std::chrono::milliseconds timeout,
                                                     std::filesystem::path extra_ca_file) {
    client::ClientConfig config;
    config.user_agent = std::move(user_agent);
    config.retries = 0;
    config.extra_ca_file = std::move(extra_ca_file);
    auto own = client::HttpClient::create(std::move(config), client::RedirectPolicy::none());
    if (!own) {
        ProbeResult result;
        result.local_time = std::chrono::system_clock::now();
        result.probe_class = own.error().kind == error::DownloadErrorKind::Request
                                 ? classify_error(own.error().transport)
                                 : classify_sources(false, {ProbeSource{ascii_lower(own.error().detail), {}, {}}});
        co_return result;
    }
    auto request = request::Request::get(std::move(url));
    request.method = request::Method::Head;
    auto probe = probe_request(*own, std::move(request), timeout);
    co_return co_await std::move(probe);
}

asio::awaitable<std::vector<ProbeResult>> probe_targets(const client::HttpClient& client,
                                                        std::vector<std::string> urls) {
    auto executor = co_await asio::this_coro::executor;
    std::vector<zr_rt::JoinHandle<ProbeResult>> tasks;
    tasks.reserve(urls.size());
    for (auto& url : urls)
        tasks.push_back(zr_rt::spawn(executor, check_reachable(client, std::move(url), probe_timeout, false), "probe"));
    std::vector<ProbeResult> results;
    results.reserve(tasks.size());
    for (auto& task : tasks) {
        auto joining = task.join();
        auto joined = co_await std::move(joining);
        if (joined) {
            results.push_back(std::move(*joined));
        } else {
            ProbeResult lost;
            lost.local_time = std::chrono::system_clock::now();
            results.push_back(lost);
        }
    }
    co_return results;
}

std::vector<std::string> internet_https_urls(const InternetTargets& targets) {
    return {targets.content_origin + "/v1/index.json", targets.website_origin + "/",
            targets.metadata_origin + "/mc/game/version_manifest_v2.json"};
}

std::string internet_plain_url(const InternetTargets& targets) { return targets.plain_content_origin + "/"; }

asio::awaitable<InternetProbes> check_internet(const client::HttpClient& client, InternetTargets targets,
                                               std::string user_agent) {
    auto executor = co_await asio::this_coro::executor;
    auto plain = zr_rt::spawn(executor,
                              check_without_redirects(std::move(user_agent), internet_plain_url(targets),
                                                      probe_timeout, client.config().extra_ca_file),
                              "probe");
    InternetProbes probes;
    auto secure = probe_targets(client, internet_https_urls(targets));
    probes.https = co_await std::move(secure);
    auto joining = plain.join();
    auto plain_result = co_await std::move(joining);
    if (plain_result) probes.plain.push_back(std::move(*plain_result));
    co_return probes;
}

}  // namespace zr_net::probe

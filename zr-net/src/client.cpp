#include "zr_net/client.hpp"

#include "engine.hpp"
#include "text.hpp"
#include "zr_json/json.hpp"
#include "zr_log/log.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <charconv>
#include <cmath>
#include <iconv.h>
#include <random>

namespace zr_net::client {
namespace asio = boost::asio;
using error::TransportClass;
using error::TransportError;

namespace {

constexpr std::string_view log_target = "zr_net::client";

using zr_net::detail::lower_ascii;

std::string_view trim_ws(std::string_view text) {
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

asio::awaitable<void> sleep(std::chrono::milliseconds wait) {
    asio::steady_timer timer(co_await asio::this_coro::executor, wait);
    co_await timer.async_wait(asio::use_awaitable);
}

// Valid UTF-8 is copied; every malformed sequence becomes U+FFFD.
std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    auto cont = [&](std::size_t at) { return at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80; };
    while (i < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        if (c < 0x80) {
            length = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = cont(i + 1) ? 2 : 0;
        } else if (c >= 0xE0 && c <= 0xEF) {
            auto c1 = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
            bool ok = cont(i + 1) && cont(i + 2) && !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 > 0x9F);
            length = ok ? 3 : 0;
        } else if (c >= 0xF0 && c <= 0xF4) {
            auto c1 = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
            bool ok = cont(i + 1) && cont(i + 2) && cont(i + 3) && !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 > 0x8F);
            length = ok ? 4 : 0;
        }
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            while (cont(i) && c >= 0xC2 && c <= 0xF4) {  // skip the rest of a broken sequence
                ++i;
                c = 0;
            }
            continue;
        }
        out.append(bytes.substr(i, length));
        i += length;
    }
    return out;
}

std::optional<std::string> charset_of(const std::optional<std::string>& content_type) {
    if (!content_type)
        return std::nullopt;
    auto lower = lower_ascii(*content_type);
    auto at = lower.find("charset=");
    if (at == std::string::npos)
        return std::nullopt;
    auto value = std::string_view(lower).substr(at + 8);
    if (auto end = value.find(';'); end != std::string_view::npos)
        value = value.substr(0, end);
    value = trim_ws(value);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::string decode_text(std::string_view bytes, const std::optional<std::string>& charset) {
    if (!charset || *charset == "utf-8" || *charset == "utf8" || *charset == "us-ascii")
        return utf8_lossy(bytes);
    if (*charset == "iso-8859-1" || *charset == "latin1" || *charset == "latin-1") {
        std::string out;
        for (unsigned char c : bytes) {
            if (c < 0x80) {
                out.push_back(static_cast<char>(c));
            } else {
                out.push_back(static_cast<char>(0xC0 | (c >> 6)));
                out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            }
        }
        return out;
    }
    iconv_t converter = iconv_open("UTF-8", charset->c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return utf8_lossy(bytes);
    std::string out;
    std::string input(bytes);
    char* in = input.data();
    std::size_t in_left = input.size();
    char buffer[4096];
    while (in_left > 0) {
        char* outp = buffer;
        std::size_t out_left = sizeof buffer;
        auto rc = iconv(converter, &in, &in_left, &outp, &out_left);
        out.append(buffer, static_cast<std::size_t>(outp - buffer));
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            out += "\xEF\xBF\xBD";
            ++in;
            --in_left;
        }
    }
    iconv_close(converter);
    return utf8_lossy(out);
}

bool valid_header_value(std::string_view value) {
    for (unsigned char c : value)
        if ((c < 32 && c != '\t') || c == 127)
            return false;
    return true;
}

// Reads the whole body, never more than `limit` bytes.
asio::awaitable<std::expected<std::vector<std::uint8_t>, TransportError>> read_body(Response& response,
                                                                                    std::uint64_t limit) {
    auto too_large = [&] {
        return TransportError{TransportClass::Limit, 0, 0,
                              "response body larger than the limit of " + std::to_string(limit) + " bytes"};
    };
    if (auto declared = response.content_length(); declared && *declared > limit)
        co_return std::unexpected(too_large());
    std::vector<std::uint8_t> body;
    if (auto declared = response.content_length())
        body.reserve(static_cast<std::size_t>(*declared));
    for (;;) {
        auto chunk = co_await response.next_chunk();
        if (!chunk)
            co_return std::unexpected(std::move(chunk.error()));
        if (!*chunk)
            co_return body;
        if (body.size() + (*chunk)->size() > limit)
            co_return std::unexpected(too_large());
        body.insert(body.end(), (*chunk)->begin(), (*chunk)->end());
    }
}

std::string json_error_text(const nlohmann::json::parse_error& failure, std::span<const std::uint8_t> body) {
    std::string text = failure.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
    if (auto colon = text.find(": "); colon != std::string::npos)
        text = text.substr(colon + 2);
    std::size_t line = 1;
    std::size_t column = 0;
    auto end = std::min<std::size_t>(failure.byte, body.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (body[i] == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    return text + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

TransportError interrupted_error() { return TransportError{TransportClass::Other, 0, 0, "operation cancelled"}; }

}  // namespace

std::string launcher_user_agent(std::string_view version, std::string_view website) {
    return "ZorvantaLauncher/" + std::string(version) + " (+" + std::string(website) + ")";
}

// Response

Response::Response(std::shared_ptr<detail::Transfer> transfer) : transfer_(std::move(transfer)) {}
Response::Response(Response&&) noexcept = default;
Response& Response::operator=(Response&& other) noexcept {
    if (this != &other) {
        Response dropped(std::move(*this));
        transfer_ = std::move(other.transfer_);
    }
    return *this;
}

Response::~Response() {
    if (!transfer_)
        return;
    transfer_->channel.close();
    if (!transfer_->finished)
        if (auto engine = transfer_->engine.lock())
            engine->remove(std::move(transfer_));
}

std::uint16_t Response::status() const { return transfer_->head.status; }

std::optional<std::string> Response::header(std::string_view name) const {
    auto wanted = lower_ascii(name);
    std::optional<std::string> found;
    for (const auto& [key, value] : transfer_->head.headers)
        if (key == wanted)
            found = value;
    return found;
}

const std::vector<std::pair<std::string, std::string>>& Response::headers() const {
    return transfer_->head.headers;
}

std::optional<std::uint64_t> Response::content_length() const { return transfer_->head.content_length; }

const std::string& Response::url() const { return transfer_->head.url; }

asio::awaitable<std::expected<std::optional<std::vector<std::uint8_t>>, TransportError>> Response::next_chunk() {
    auto& transfer = *transfer_;
    for (;;) {
        if (transfer.interrupted)
            co_return std::unexpected(interrupted_error());
        if (transfer.failure)
            co_return std::unexpected(*transfer.failure);
        if (transfer.finished)
            co_return std::optional<std::vector<std::uint8_t>>{};
        std::vector<std::uint8_t> taken;
        bool wake = false;
        {
            std::lock_guard lock(transfer.mutex);
            taken.swap(transfer.inbox);
            transfer.signalled = false;
            wake = std::exchange(transfer.paused, false);
        }
        if (wake)
            if (auto engine = transfer.engine.lock())
                engine->resume(transfer_);
        if (!taken.empty())
            co_return std::optional<std::vector<std::uint8_t>>(std::move(taken));
        if (auto done = std::exchange(transfer.done, std::nullopt)) {
            // Every byte before the end has been taken above.
            transfer.finished = true;
            if (!done->ok)
                transfer.failure = done->failure;
            continue;
        }
        // An event already waiting is taken without a trip through the executor.
        detail::Event event;
        bool ready = transfer.channel.try_receive([&event](boost::system::error_code, detail::Event received) {
            event = std::move(received);
        });
        if (!ready) {
            auto [code, received] = co_await transfer.channel.async_receive(asio::as_tuple(asio::use_awaitable));
            if (code) {
                // Only a cancelled wait gets here; the transfer itself goes on until dropped.
                throw boost::system::system_error(code);
            }
            event = std::move(received);
        }
        if (auto* done = std::get_if<detail::Done>(&event))
            transfer.done = std::move(*done);
        if (std::holds_alternative<detail::Interrupted>(event))
            transfer.interrupted = true;
    }
}

void Response::recycle(std::vector<std::uint8_t> buffer) const {
    if (auto engine = transfer_->engine.lock())
        engine->give_buffer(std::move(buffer));
}

// HttpClient

std::expected<HttpClient, DownloadError> HttpClient::create(ClientConfig config, RedirectPolicy redirects) {
    if (!valid_header_value(config.user_agent))
        return std::unexpected(DownloadError::setup("the user agent is not a valid header value"));
    if (!config.extra_ca_file.empty()) {
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(config.extra_ca_file, ignored))
            return std::unexpected(
                DownloadError::setup("the certificate file " + config.extra_ca_file.string() + " cannot be read"));
    }
    HttpClient client;
    client.retries = config.retries;
    client.engine_ = detail::Engine::make(std::move(config), redirects);
    if (!client.engine_->setup_failure().empty())
        return std::unexpected(DownloadError::setup(client.engine_->setup_failure()));
    return client;
}

const ClientConfig& HttpClient::config() const { return engine_->config(); }

HttpClient HttpClient::with_transfer_limit(std::size_t limit) const {
    auto limited = *this;
    limited.group_ = std::make_shared<detail::TransferGroup>(limit);
    return limited;
}

asio::awaitable<std::expected<Response, TransportError>> HttpClient::send(
    std::string url, std::uint64_t range_from, const download::CancelToken* stop) const {
    auto transfer = std::make_shared<detail::Transfer>(co_await asio::this_coro::executor);
    if (auto failure = engine_->prepare(*transfer, url, range_from))
        co_return std::unexpected(std::move(*failure));
    transfer->group = group_;
    if (stop != nullptr) {
        if (stop->is_cancelled())
            co_return std::unexpected(interrupted_error());
        transfer->interrupt = stop->on_cancel([weak = std::weak_ptr<detail::Transfer>(transfer)] {
            if (auto alive = weak.lock())
                alive->channel.try_send(boost::system::error_code{}, detail::Interrupted{});
        });
    }
    auto starting = start(std::move(transfer));
    auto started = co_await std::move(starting);
    co_return started;
}

asio::awaitable<std::expected<Response, TransportError>> HttpClient::start(
    std::shared_ptr<detail::Transfer> transfer) const {
    engine_->add(transfer);
    // From here the response owns the transfer and stops it when it is dropped, also when
    // this wait is cancelled.
    Response response(std::move(transfer));
    auto& state = *response.transfer_;
    auto [code, event] = co_await state.channel.async_receive(asio::as_tuple(asio::use_awaitable));
    if (code)
        throw boost::system::system_error(code);
    if (auto* head = std::get_if<detail::Head>(&event)) {
        state.head = std::move(*head);
        state.done = std::exchange(state.head.end, std::nullopt);
        co_return std::move(response);
    }
    if (std::holds_alternative<detail::Interrupted>(event))
        co_return std::unexpected(interrupted_error());
    state.finished = true;
    if (auto* done = std::get_if<detail::Done>(&event); done && !done->ok)
        co_return std::unexpected(done->failure);
    co_return std::unexpected(TransportError{TransportClass::Other, 0, 0, "the transfer ended without an answer"});
}

// Retries

bool is_retryable(const TransportError& failure) {
    switch (failure.kind) {
    case TransportClass::Connect:
    case TransportClass::Timeout:
    case TransportClass::Exchange:
    case TransportClass::Body:
        return true;
    case TransportClass::Invalid:
    case TransportClass::Decode:
    case TransportClass::Redirect:
    case TransportClass::Limit:
    case TransportClass::Other:
        return false;
    }
    return false;
}

std::chrono::milliseconds backoff_delay(std::uint32_t attempt, double jitter) {
    std::uint64_t base = std::min<std::uint64_t>(400ull << std::min<std::uint32_t>(attempt, 5), 8000);
    double j = std::isfinite(jitter) ? std::clamp(jitter, 0.0, 1.0) : 1.0;
    double half = static_cast<double>(base) / 2.0;
    return std::chrono::milliseconds(static_cast<std::int64_t>(half + half * j));
}

double jitter() {
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::uint32_t> draw(0, 65535);
    return static_cast<double>(draw(generator)) / 65535.0;
}

std::chrono::milliseconds retry_wait(std::uint32_t attempt, double jitter_value,
                                     std::optional<std::chrono::seconds> server_wait) {
    auto wait = backoff_delay(attempt, jitter_value);
    if (server_wait) {
        auto capped = std::min<std::chrono::milliseconds>(*server_wait, std::chrono::seconds(30));
        wait = std::max(wait, capped);
    }
    return wait;
}

namespace {

std::optional<std::int64_t> days_from_civil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

template <class T>
std::optional<T> parse_number(std::string_view text) {
    T value{};
    if (text.empty())
        return std::nullopt;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// "Sun, 06 Nov 1994 08:49:37 GMT": seconds since 1970.
std::optional<std::int64_t> parse_retry_date(std::string_view text) {
    auto comma = text.find(", ");
    if (comma == std::string_view::npos)
        return std::nullopt;
    auto rest = text.substr(comma + 2);
    std::vector<std::string_view> parts;
    while (true) {
        auto space = rest.find(' ');
        parts.push_back(rest.substr(0, space));
        if (space == std::string_view::npos)
            break;
        rest = rest.substr(space + 1);
    }
    if (parts.size() != 5 || parts[4] != "GMT")
        return std::nullopt;
    static constexpr std::string_view months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    unsigned month = 0;
    for (unsigned i = 0; i < 12; ++i)
        if (parts[1] == months[i])
            month = i + 1;
    auto day = parse_number<unsigned>(parts[0]);
    auto year = parse_number<std::int64_t>(parts[2]);
    auto time = parts[3];
    auto first = time.find(':');
    auto second = first == std::string_view::npos ? first : time.find(':', first + 1);
    if (month == 0 || !day || !year || second == std::string_view::npos)
        return std::nullopt;
    auto hour = parse_number<unsigned>(time.substr(0, first));
    auto minute = parse_number<unsigned>(time.substr(first + 1, second - first - 1));
    auto secs = parse_number<unsigned>(time.substr(second + 1));
    if (!hour || !minute || !secs || *year < 1970 || *year > 9999 || *day < 1 || *day > 31 || *hour > 23 ||
        *minute > 59 || *secs > 60)
        return std::nullopt;
    auto days = days_from_civil(*year, month, *day);
    return *days * 86400 + *hour * 3600 + *minute * 60 + *secs;
}

}  // namespace

std::optional<std::chrono::seconds> parse_retry_after(std::uint16_t status, std::optional<std::string_view> value,
                                                      std::chrono::system_clock::time_point now) {
    if (status != 429 && status != 503)
        return std::nullopt;
    if (!value)
        return std::nullopt;
    for (unsigned char c : *value)
        if ((c < 32 || c > 126) && c != '\t')
            return std::nullopt;
    auto text = trim_ws(*value);
    if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        auto seconds = parse_number<std::uint64_t>(text);
        if (!seconds || *seconds > static_cast<std::uint64_t>(std::chrono::seconds::max().count()))
            return std::nullopt;
        return std::chrono::seconds(static_cast<std::int64_t>(*seconds));
    }
    auto when = parse_retry_date(text);
    if (!when)
        return std::nullopt;
    auto now_seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    if (*when <= now_seconds)
        return std::chrono::seconds(0);
    return std::chrono::seconds(*when - now_seconds);
}

std::optional<std::chrono::seconds> parse_retry_after(std::uint16_t status, const Response& response,
                                                      std::chrono::system_clock::time_point now) {
    auto value = response.header("retry-after");
    if (!value)
        return std::nullopt;
    return parse_retry_after(status, std::string_view(*value), now);
}

asio::awaitable<std::expected<Response, DownloadError>> send_with_retry(const HttpClient& client, std::string url,
                                                                       std::uint32_t retries) {
    for (std::uint32_t attempt = 0;; ++attempt) {
        std::optional<std::chrono::seconds> server_wait;
        {
            auto sent = co_await client.send(url);
            if (!sent) {
                if (!is_retryable(sent.error()) || attempt >= retries)
                    co_return std::unexpected(DownloadError::request(url, std::move(sent.error())));
            } else {
                auto status = sent->status();
                if (status >= 200 && status <= 299)
                    co_return std::move(*sent);
                bool retryable = status == 408 || status == 429 || (status >= 500 && status <= 599);
                if (!retryable || attempt >= retries)
                    co_return std::unexpected(DownloadError::http_status(url, status));
                server_wait = parse_retry_after(status, *sent, std::chrono::system_clock::now());
            }
            // The failed answer is dropped here, before the wait.
        }
        co_await sleep(retry_wait(attempt, jitter(), server_wait));
    }
}

asio::awaitable<std::expected<std::vector<std::uint8_t>, DownloadError>> fetch_bytes(const HttpClient& client,
                                                                                    std::string url) {
    auto response = co_await send_with_retry(client, url, client.retries);
    if (!response)
        co_return std::unexpected(std::move(response.error()));
    auto body = co_await read_body(*response, client.config().body_limit);
    if (!body)
        co_return std::unexpected(DownloadError::request(url, std::move(body.error())));
    co_return std::move(*body);
}

asio::awaitable<std::expected<std::string, DownloadError>> fetch_text(const HttpClient& client, std::string url) {
    auto response = co_await send_with_retry(client, url, client.retries);
    if (!response)
        co_return std::unexpected(std::move(response.error()));
    auto charset = charset_of(response->header("content-type"));
    auto body = co_await read_body(*response, client.config().body_limit);
    if (!body)
        co_return std::unexpected(DownloadError::request(url, std::move(body.error())));
    co_return decode_text(std::string_view(reinterpret_cast<const char*>(body->data()), body->size()), charset);
}

asio::awaitable<std::expected<nlohmann::json, DownloadError>> fetch_json_mirrored(const HttpClient& client,
                                                                                 std::vector<std::string> urls) {
    std::string last = "no URLs given";
    for (const auto& url : urls) {
        auto response = co_await send_with_retry(client, url, client.retries);
        if (response) {
            auto body = co_await read_body(*response, client.config().body_limit);
            if (body) {
                try {
                    co_return nlohmann::json::parse(body->begin(), body->end());
                } catch (const nlohmann::json::parse_error& failure) {
                    co_return std::unexpected(DownloadError::json(url, json_error_text(failure, *body)));
                }
            }
            last = url + ": " + body.error().text;
        } else {
            last = error::to_string(response.error());
        }
        ZR_DEBUG(log_target, "mirror failed, trying next", {"url", url}, {"error", last});
    }
    co_return std::unexpected(DownloadError::all_mirrors_failed(urls.empty() ? std::string() : urls.front(), last));
}

}  // namespace zr_net::client

#include "zr_mc/server/ping.hpp"

#include <arpa/nameser.h>
#include <netinet/in.h>
#include <resolv.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <nlohmann/json.hpp>

#include "text.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"

namespace zr_mc::server::ping {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr const char* target = "zr_mc::server::ping";
constexpr std::int32_t max_packet_length = 4'194'304;

// ---- Text helpers ---------------------------------------------------------------------------

bool ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Trims Unicode white space: ASCII blanks, U+0085, U+00A0, U+2000..U+200A, U+202F, U+205F and
// U+3000.
std::string_view trim_space(std::string_view text) {
    auto space_at_start = [](std::string_view t) -> std::size_t {
        if (t.empty()) return 0;
        if (ascii_space(t[0])) return 1;
        if (t.starts_with("\xC2\xA0") || t.starts_with("\xC2\x85")) return 2;
        if (t.size() >= 3 && t.starts_with("\xE2\x80") && static_cast<unsigned char>(t[2]) <= 0x8A) return 3;
        if (t.starts_with("\xE3\x80\x80") || t.starts_with("\xE2\x80\xAF") || t.starts_with("\xE2\x81\x9F")) return 3;
        return 0;
    };
    auto space_at_end = [](std::string_view t) -> std::size_t {
        if (t.empty()) return 0;
        if (ascii_space(t.back())) return 1;
        if (t.ends_with("\xC2\xA0") || t.ends_with("\xC2\x85")) return 2;
        if (t.size() >= 3) {
            auto tail = t.substr(t.size() - 3);
            if (tail.starts_with("\xE2\x80") && static_cast<unsigned char>(tail[2]) <= 0x8A) return 3;
            if (tail == "\xE3\x80\x80" || tail == "\xE2\x80\xAF" || tail == "\xE2\x81\x9F") return 3;
        }
        return 0;
    };
    while (auto n = space_at_start(text)) text.remove_prefix(n);
    while (auto n = space_at_end(text)) text.remove_suffix(n);
    return text;
}

// An optional "+" or "-" and one or more ASCII digits, fitting a signed 64-bit number.
std::optional<std::int64_t> read_decimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (magnitude > max + 1) return std::nullopt;
        return magnitude == max + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > max) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

// The UTF-16 code units of a UTF-8 text (invalid bytes count as one unit each).
std::u16string utf16_of(std::string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t code = lead;
        std::size_t length = 1;
        if (lead >= 0xF0 && i + 3 < text.size()) {
            length = 4;
            code = ((lead & 0x07u) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12) |
                   ((static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
        } else if (lead >= 0xE0 && i + 2 < text.size()) {
            length = 3;
            code = ((lead & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                   (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
        } else if (lead >= 0xC0 && i + 1 < text.size()) {
            length = 2;
            code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
        }
        i += length;
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

void append_u16_be(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// ---- Base64 ---------------------------------------------------------------------------------

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Standard alphabet; `padded`: canonical "=" padding required; otherwise none allowed. Trailing
// bits must be zero.
std::optional<Bytes> decode_base64(std::string_view text, bool padded) {
    std::size_t pad = 0;
    if (padded) {
        if (text.size() % 4 != 0) return std::nullopt;
        while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
        text.remove_suffix(pad);
    } else if (text.size() % 4 == 1) {
        return std::nullopt;
    }
    Bytes out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        const int value = base64_value(c);
        if (value < 0) return std::nullopt;
        buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xFF));
        }
    }
    if (bits > 0 && (buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
    if (padded && pad > 0 && (text.size() + pad) % 4 != 0) return std::nullopt;
    return out;
}

// ---- JSON readers ---------------------------------------------------------------------------

std::optional<std::int64_t> lenient_integer(const nlohmann::json& value) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            return number > static_cast<std::uint64_t>(max) ? max : static_cast<std::int64_t>(number);
        }
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (number != number) return std::nullopt;
        if (number >= 9223372036854775807.0) return max;
        if (number <= -9223372036854775808.0) return min;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_string()) return read_decimal(trim_space(value.get_ref<const std::string&>()));
    return std::nullopt;
}

const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

void plain_text_into(const nlohmann::json& component, std::string& out, int depth) {
    // Chat components nest; a hostile answer must not run the stack out.
    if (depth > 64) return;
    if (component.is_string()) {
        out += component.get_ref<const std::string&>();
    } else if (component.is_array()) {
        for (const auto& part : component) plain_text_into(part, out, depth + 1);
    } else if (component.is_object()) {
        if (const auto* text = member(component, "text")) {
            if (text->is_string()) out += text->get_ref<const std::string&>();
            else if (text->is_number() || text->is_boolean()) out += text->dump();
        } else if (const auto* translate = member(component, "translate"); translate && translate->is_string()) {
            out += translate->get_ref<const std::string&>();
        }
        if (const auto* extra = member(component, "extra"); extra && extra->is_array())
            for (const auto& part : *extra) plain_text_into(part, out, depth + 1);
    } else if (component.is_number() || component.is_boolean()) {
        out += component.dump();
    }
}

// ---- The exchange ---------------------------------------------------------------------------

struct IoFailure {
    PingFailureKind kind;
    std::string message;
    // The operation was cancelled, as a step's deadline does.
    bool cancelled = false;
};

IoFailure io_failure(const boost::system::error_code& error) {
    namespace e = asio::error;
    if (error == e::operation_aborted) return {PingFailureKind::Other, error.message(), true};
    if (error == e::connection_refused) return {PingFailureKind::Refused, error.message()};
    if (error == e::connection_reset || error == e::connection_aborted) return {PingFailureKind::BadAnswer, error.message()};
    if (error == e::eof) return {PingFailureKind::BadAnswer, "unexpected end of file"};
    if (error == e::timed_out) return {PingFailureKind::TimedOut, error.message()};
    return {PingFailureKind::Other, error.message()};
}

using Socket = tcp::socket;

asio::awaitable<std::expected<std::uint8_t, IoFailure>> read_byte(Socket& socket) {
    std::uint8_t byte = 0;
    auto [error, n] = co_await asio::async_read(socket, asio::buffer(&byte, 1), asio::as_tuple(asio::use_awaitable));
    if (error) co_return std::unexpected(io_failure(error));
    co_return byte;
}

// One modern packet: the length VarInt a byte at a time, then the body in full.
asio::awaitable<std::expected<PingPacket, IoFailure>> read_packet(Socket& socket) {
    std::uint32_t value = 0;
    for (int index = 0;; ++index) {
        if (index == 5) co_return std::unexpected(IoFailure{PingFailureKind::Other, "VarInt is too long"});
        auto byte = co_await read_byte(socket);
        if (!byte) co_return std::unexpected(byte.error());
        value |= static_cast<std::uint32_t>(*byte & 0x7F) << (7 * index);
        if ((*byte & 0x80) == 0) break;
    }
    const auto length = static_cast<std::int32_t>(value);
    if (auto refused = check_packet_length(length))
        co_return std::unexpected(IoFailure{PingFailureKind::Other, *refused});
    Bytes body(static_cast<std::size_t>(length));
    auto [error, n] = co_await asio::async_read(socket, asio::buffer(body), asio::as_tuple(asio::use_awaitable));
    if (error == asio::error::eof) co_return std::unexpected(IoFailure{PingFailureKind::BadAnswer, "early eof"});
    if (error) co_return std::unexpected(io_failure(error));
    auto packet = split_packet(body);
    if (!packet) co_return std::unexpected(IoFailure{PingFailureKind::Other, packet.error()});
    co_return std::move(*packet);
}

asio::awaitable<std::expected<std::string, IoFailure>> read_legacy_answer(Socket& socket) {
    auto first = co_await read_byte(socket);
    if (!first) co_return std::unexpected(first.error());
    if (*first != 0xFF) co_return std::unexpected(IoFailure{PingFailureKind::Other, "not a legacy kick packet"});
    std::uint8_t length_bytes[2];
    auto [error, n] = co_await asio::async_read(socket, asio::buffer(length_bytes), asio::as_tuple(asio::use_awaitable));
    if (error) co_return std::unexpected(io_failure(error));
    Bytes text(2u * ((static_cast<std::size_t>(length_bytes[0]) << 8) | length_bytes[1]));
    auto [text_error, m] = co_await asio::async_read(socket, asio::buffer(text), asio::as_tuple(asio::use_awaitable));
    if (text_error == asio::error::eof) co_return std::unexpected(IoFailure{PingFailureKind::BadAnswer, "early eof"});
    if (text_error) co_return std::unexpected(io_failure(text_error));
    co_return decode_utf16_be(text);
}

asio::awaitable<std::expected<void, IoFailure>> write_all(Socket& socket, Bytes bytes) {
    auto [error, n] = co_await asio::async_write(socket, asio::buffer(bytes), asio::as_tuple(asio::use_awaitable));
    if (error) co_return std::unexpected(io_failure(error));
    if (n == 0 && !bytes.empty()) co_return std::unexpected(IoFailure{PingFailureKind::Other, "write zero"});
    co_return std::expected<void, IoFailure>{};
}

// Runs one step with its own deadline; a passed deadline is "<label> timed out".
template <typename T>
asio::awaitable<std::expected<T, IoFailure>> timed(std::chrono::nanoseconds limit, std::string_view label,
                                                   asio::awaitable<std::expected<T, IoFailure>> step) {
    auto raced = zr_rt::timeout(std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit), std::move(step));
    auto got = co_await std::move(raced);
    // The step cancelled by its deadline may still hand back its own failure.
    if (!got || (!*got && got->error().cancelled))
        co_return std::unexpected(IoFailure{PingFailureKind::TimedOut, std::string(label) + " timed out"});
    co_return std::move(*got);
}

std::string endpoint_text(const tcp::endpoint& endpoint) {
    const auto address = endpoint.address();
    const auto port = std::to_string(endpoint.port());
    return address.is_v6() ? "[" + address.to_string() + "]:" + port : address.to_string() + ":" + port;
}

bool is_ip_literal(const std::string& host) {
    boost::system::error_code error;
    (void)asio::ip::make_address(host, error);
    return !error;
}

struct SrvTarget {
    std::string host;
    std::uint16_t port;
};

// The first `_minecraft._tcp` record of the host (the lowest priority, then the highest
// weight); none when there is none or the lookup fails.
std::optional<SrvTarget> lookup_srv(const std::string& host) {
    struct __res_state state{};
    if (res_ninit(&state) != 0) {
        ZR_WARN(target, "no DNS resolver for SRV lookups");
        return std::nullopt;
    }
    struct Close {
        struct __res_state* state;
        ~Close() { res_nclose(state); }
    } close{&state};
    std::vector<unsigned char> answer(4096);
    const auto name = "_minecraft._tcp." + host;
    const int length = res_nquery(&state, name.c_str(), ns_c_in, ns_t_srv, answer.data(), static_cast<int>(answer.size()));
    if (length <= 0) return std::nullopt;
    ns_msg message;
    if (ns_initparse(answer.data(), length, &message) != 0) return std::nullopt;
    std::optional<SrvTarget> best;
    int best_priority = 0x10000, best_weight = -1;
    for (int index = 0; index < ns_msg_count(message, ns_s_an); ++index) {
        ns_rr record;
        if (ns_parserr(&message, ns_s_an, index, &record) != 0 || ns_rr_type(record) != ns_t_srv) continue;
        if (ns_rr_rdlen(record) < 7) continue;
        const unsigned char* data = ns_rr_rdata(record);
        const int priority = (data[0] << 8) | data[1];
        const int weight = (data[2] << 8) | data[3];
        const auto port = static_cast<std::uint16_t>((data[4] << 8) | data[5]);
        char target_name[NS_MAXDNAME];
        if (dn_expand(ns_msg_base(message), ns_msg_end(message), data + 6, target_name, sizeof target_name) < 0) continue;
        std::string target_host = target_name;
        if (target_host.empty() || target_host == ".") continue;
        if (priority < best_priority || (priority == best_priority && weight > best_weight)) {
            best_priority = priority;
            best_weight = weight;
            best = SrvTarget{target_host, port};
        }
    }
    return best;
}

asio::awaitable<std::expected<std::vector<tcp::endpoint>, IoFailure>> resolve(const PingAddress& address,
                                                                             const PingOptions& options) {
    std::string host = address.host;
    std::uint16_t port = address.port;
    if (options.srv_lookup && address.port == 25565 && !is_ip_literal(host)) {
        auto lookup = zr_rt::spawn_blocking([host] { return lookup_srv(host); });
        auto raced = zr_rt::timeout(std::chrono::duration_cast<std::chrono::steady_clock::duration>(options.timeout),
                                    std::move(lookup));
        auto srv = co_await std::move(raced);
        if (!srv) co_return std::unexpected(IoFailure{PingFailureKind::TimedOut, "DNS lookup timed out"});
        if (*srv) {
            host = (*srv)->host;
            port = (*srv)->port;
        }
    }
    auto resolve_step = [](std::string name, std::uint16_t to) -> asio::awaitable<std::expected<std::vector<tcp::endpoint>, IoFailure>> {
        tcp::resolver resolver(co_await asio::this_coro::executor);
        auto [error, results] =
            co_await resolver.async_resolve(name, std::to_string(to), asio::as_tuple(asio::use_awaitable));
        if (error) co_return std::unexpected(IoFailure{PingFailureKind::NotFound, error.message()});
        std::vector<tcp::endpoint> endpoints;
        for (const auto& entry : results) endpoints.push_back(entry.endpoint());
        co_return endpoints;
    };
    auto step = resolve_step(host, port);
    auto raced = zr_rt::timeout(std::chrono::duration_cast<std::chrono::steady_clock::duration>(options.timeout),
                                std::move(step));
    auto found = co_await std::move(raced);
    if (!found) co_return std::unexpected(IoFailure{PingFailureKind::TimedOut, "DNS lookup timed out"});
    co_return std::move(*found);
}

asio::awaitable<std::expected<void, IoFailure>> connect_one(Socket& socket, tcp::endpoint endpoint) {
    auto [error] = co_await socket.async_connect(endpoint, asio::as_tuple(asio::use_awaitable));
    if (error) co_return std::unexpected(io_failure(error));
    co_return std::expected<void, IoFailure>{};
}

// Tries the addresses in order; the last failure counts.
asio::awaitable<std::expected<tcp::endpoint, IoFailure>> connect_any(Socket& socket,
                                                                    const std::vector<tcp::endpoint>& endpoints,
                                                                    std::chrono::nanoseconds limit) {
    IoFailure last{PingFailureKind::NotFound, "no addresses"};
    for (const auto& endpoint : endpoints) {
        boost::system::error_code ignored;
        socket.close(ignored);
        auto step = connect_one(socket, endpoint);
        auto connected = co_await timed(limit, "connect", std::move(step));
        if (connected) {
            socket.set_option(tcp::no_delay(true), ignored);
            co_return endpoint;
        }
        last = connected.error();
    }
    co_return std::unexpected(last);
}

std::int64_t wall_clock_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point since) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

std::string hex_of(std::uint32_t value) {
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    return std::string(buffer, end);
}

// The texts are taken by value: the caller may hand temporaries to this lazily started coroutine.
asio::awaitable<std::expected<ServerStatus, IoFailure>> modern_ping(Socket& socket, const PingAddress& address,
                                                                   std::string query, std::string endpoint,
                                                                   const PingOptions& options) {
    auto request = handshake_packet(address, options.protocol_version);
    const auto status_request = frame_packet(0, {});
    request.insert(request.end(), status_request.begin(), status_request.end());
    const auto asked = std::chrono::steady_clock::now();
    auto write = write_all(socket, std::move(request));
    auto written = co_await timed(options.timeout, "status request", std::move(write));
    if (!written) co_return std::unexpected(written.error());
    auto read = read_packet(socket);
    auto packet = co_await timed(options.timeout, "status response", std::move(read));
    if (!packet) co_return std::unexpected(packet.error());
    const auto status_ms = elapsed_ms(asked);
    if (packet->id != 0)
        co_return std::unexpected(IoFailure{PingFailureKind::BadAnswer, "unexpected packet 0x" + hex_of(packet->id)});
    auto text = read_status_text(packet->payload);
    if (!text) co_return std::unexpected(IoFailure{PingFailureKind::BadAnswer, text.error()});
    auto document = parse_status_document(*text);
    if (!document) co_return std::unexpected(IoFailure{PingFailureKind::BadAnswer, document.error()});

    // The latency probe: a ping answered by a pong. Its failure is not the ping's.
    std::uint64_t latency = status_ms;
    const auto probe_started = std::chrono::steady_clock::now();
    auto probe = [](Socket& s) -> asio::awaitable<std::expected<PingPacket, IoFailure>> {
        Bytes payload(8);
        const auto now = static_cast<std::uint64_t>(wall_clock_ms());
        for (int i = 0; i < 8; ++i) payload[i] = static_cast<std::uint8_t>(now >> (8 * (7 - i)));
        auto sent = co_await write_all(s, frame_packet(1, payload));
        if (!sent) co_return std::unexpected(sent.error());
        co_return co_await read_packet(s);
    };
    auto probing = probe(socket);
    auto pong = co_await timed(options.timeout, "latency probe", std::move(probing));
    if (pong && pong->id == 1 && pong->payload.size() >= 8) latency = elapsed_ms(probe_started);
    co_return parse_ping_status(query, endpoint, *document, latency);
}

asio::awaitable<std::expected<ServerStatus, IoFailure>> legacy_ping(Socket& socket, const tcp::endpoint& endpoint,
                                                                   const PingAddress& address,
                                                                   const std::string& query,
                                                                   const PingOptions& options) {
    boost::system::error_code ignored;
    socket.close(ignored);
    auto step = connect_one(socket, endpoint);
    auto connected = co_await timed(options.timeout, "connect", std::move(step));
    if (!connected) co_return std::unexpected(connected.error());
    socket.set_option(tcp::no_delay(true), ignored);
    const auto asked = std::chrono::steady_clock::now();
    auto write = write_all(socket, legacy_server_ping(address));
    auto written = co_await timed(options.timeout, "legacy request", std::move(write));
    if (!written) co_return std::unexpected(written.error());
    auto read = read_legacy_answer(socket);
    auto text = co_await timed(options.timeout, "legacy response", std::move(read));
    if (!text) co_return std::unexpected(text.error());
    auto answer = parse_legacy_response(*text);
    if (!answer) co_return std::unexpected(IoFailure{PingFailureKind::BadAnswer, "unrecognized legacy response"});
    ServerStatus status;
    status.query = query;
    status.address = endpoint_text(endpoint);
    status.description_plain = strip_format_codes(answer->motd);
    if (answer->version) status.version = StatusVersion{*answer->version, strip_format_codes(*answer->version),
                                                        answer->protocol.value_or(-1)};
    status.players = StatusPlayers{answer->online, answer->max, {}};
    status.latency_ms = elapsed_ms(asked);
    status.legacy = true;
    co_return status;
}

}  // namespace

std::string to_string(const PingFailure& failure) {
    return "server ping to " + failure.address + " failed: " + failure.message;
}

std::string PingAddress::text() const {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<PingAddress> parse_server_address(std::string_view text) {
    text = trim_space(text);
    if (text.empty()) return std::nullopt;
    PingAddress address;
    std::string_view port_text;
    if (text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        address.host = std::string(text.substr(1, close - 1));
        auto rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port_text = rest.substr(1);
            address.port_given = true;
        }
        if (address.host.empty() || address.host.find(':') == std::string::npos) return std::nullopt;
    } else if (std::ranges::count(text, ':') >= 2) {
        address.host = std::string(text);
    } else if (const auto colon = text.find(':'); colon != std::string_view::npos) {
        address.host = std::string(text.substr(0, colon));
        port_text = text.substr(colon + 1);
        address.port_given = true;
    } else {
        address.host = std::string(text);
    }
    if (address.host.empty()) return std::nullopt;
    if (std::ranges::any_of(address.host, [](char c) { return ascii_space(c) || c == '/' || c == '\0'; }))
        return std::nullopt;
    if (address.port_given) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), value);
        if (port_text.empty() || ec != std::errc{} || end != port_text.data() + port_text.size() || value > 65535)
            return std::nullopt;
        address.port = static_cast<std::uint16_t>(value);
    }
    return address;
}

asio::awaitable<std::expected<ServerStatus, PingFailure>> ping_server_status(std::string query, PingOptions options) {
    auto parsed = parse_server_address(query);
    if (!parsed)
        co_return std::unexpected(
            PingFailure{PingFailureKind::InvalidAddress, std::string(trim_space(query)), "invalid server address"});
    const auto address_text = parsed->text();
    auto fail = [&](IoFailure failure) { return PingFailure{failure.kind, address_text, std::move(failure.message)}; };

    auto resolving = resolve(*parsed, options);
    auto endpoints = co_await std::move(resolving);
    if (!endpoints) co_return std::unexpected(fail(endpoints.error()));
    Socket socket(co_await asio::this_coro::executor);
    auto connecting = connect_any(socket, *endpoints, options.timeout);
    auto endpoint = co_await std::move(connecting);
    if (!endpoint) co_return std::unexpected(fail(endpoint.error()));

    auto modern = modern_ping(socket, *parsed, query, endpoint_text(*endpoint), options);
    auto status = co_await std::move(modern);
    if (status) co_return std::move(*status);
    const auto kind = status.error().kind;
    if (!options.legacy_fallback || (kind != PingFailureKind::BadAnswer && kind != PingFailureKind::Other))
        co_return std::unexpected(fail(status.error()));
    ZR_DEBUG(target, "modern ping failed, trying legacy ping", {"address", address_text},
             {"error", to_string(fail(status.error()))});
    auto legacy = legacy_ping(socket, *endpoint, *parsed, query, options);
    auto old = co_await std::move(legacy);
    if (!old) co_return std::unexpected(fail(old.error()));
    co_return std::move(*old);
}

void append_varint(Bytes& out, std::uint32_t value) {
    do {
        std::uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value != 0) byte |= 0x80;
        out.push_back(byte);
    } while (value != 0);
}

Bytes frame_packet(std::uint32_t id, std::span<const std::uint8_t> payload) {
    Bytes id_bytes;
    append_varint(id_bytes, id);
    Bytes out;
    append_varint(out, static_cast<std::uint32_t>(id_bytes.size() + payload.size()));
    out.insert(out.end(), id_bytes.begin(), id_bytes.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes handshake_packet(const PingAddress& address, std::int32_t protocol_version) {
    Bytes body;
    append_varint(body, static_cast<std::uint32_t>(protocol_version));
    append_varint(body, static_cast<std::uint32_t>(address.host.size()));
    body.insert(body.end(), address.host.begin(), address.host.end());
    append_u16_be(body, address.port);
    body.push_back(1);
    return frame_packet(0, body);
}

Bytes legacy_server_ping(const PingAddress& address) {
    const auto host = utf16_of(address.host);
    Bytes out{0xFE, 0x01, 0xFA, 0x00, 0x0B};
    for (char c : std::string_view("MC|PingHost")) append_u16_be(out, static_cast<std::uint16_t>(c));
    append_u16_be(out, static_cast<std::uint16_t>(7 + 2 * host.size()));
    out.push_back(0x4E);
    append_u16_be(out, static_cast<std::uint16_t>(host.size()));
    for (char16_t unit : host) append_u16_be(out, static_cast<std::uint16_t>(unit));
    out.push_back(0);
    out.push_back(0);
    append_u16_be(out, address.port);
    return out;
}

std::optional<std::string> check_packet_length(std::int32_t length) {
    if (length < 0) return "negative packet length";
    if (length == 0 || length > max_packet_length) return "packet length out of range";
    return std::nullopt;
}

std::expected<PingPacket, std::string> split_packet(std::span<const std::uint8_t> body) {
    std::uint32_t id = 0;
    std::size_t index = 0;
    for (;; ++index) {
        if (index == 5 || index >= body.size()) return std::unexpected(std::string("bad packet id"));
        id |= static_cast<std::uint32_t>(body[index] & 0x7F) << (7 * index);
        if ((body[index] & 0x80) == 0) break;
    }
    return PingPacket{id, Bytes(body.begin() + static_cast<std::ptrdiff_t>(index + 1), body.end())};
}

std::expected<std::string_view, std::string> read_status_text(std::span<const std::uint8_t> payload) {
    std::uint32_t value = 0;
    std::size_t index = 0;
    for (;; ++index) {
        if (index == 5 || index >= payload.size()) return std::unexpected(std::string("bad string length"));
        value |= static_cast<std::uint32_t>(payload[index] & 0x7F) << (7 * index);
        if ((payload[index] & 0x80) == 0) break;
    }
    const auto length = static_cast<std::int32_t>(value);
    const std::size_t start = index + 1;
    if (length < 0 || start + static_cast<std::size_t>(length) > payload.size())
        return std::unexpected(std::string("truncated status string"));
    return std::string_view(reinterpret_cast<const char*>(payload.data()) + start, static_cast<std::size_t>(length));
}

std::expected<nlohmann::json, std::string> parse_status_document(std::string_view text) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& failure) {
        return std::unexpected(std::string("status is not JSON: ") + failure.what());
    }
    if (!document.is_object()) return std::unexpected(std::string("status JSON is not an object"));
    return document;
}

std::string decode_utf16_be(std::span<const std::uint8_t> bytes) {
    std::string out;
    const std::size_t units = bytes.size() / 2;
    auto unit_at = [&](std::size_t i) -> char16_t { return static_cast<char16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]); };
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t unit = unit_at(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const char16_t next = unit_at(i + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                text::append_utf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) text::append_utf8(out, 0xFFFD);
        else text::append_utf8(out, unit);
    }
    return out;
}

std::optional<LegacyAnswer> parse_legacy_response(std::string_view text) {
    static constexpr std::string_view section = "\xC2\xA7";
    LegacyAnswer answer;
    if (text.size() > 3 && text.starts_with(std::string_view("\xC2\xA7" "1\0", 4))) {
        std::vector<std::string_view> fields;
        auto rest = text.substr(4);
        while (true) {
            const auto nul = rest.find('\0');
            fields.push_back(rest.substr(0, nul));
            if (nul == std::string_view::npos) break;
            rest.remove_prefix(nul + 1);
        }
        if (fields.size() < 5) return std::nullopt;
        answer.protocol = read_decimal(fields[0]);
        answer.version = std::string(fields[1]);
        answer.motd = std::string(fields[2]);
        answer.online = read_decimal(trim_space(fields[3])).value_or(0);
        answer.max = read_decimal(trim_space(fields[4])).value_or(0);
        return answer;
    }
    const auto last = text.rfind(section);
    if (last == std::string_view::npos || last == 0) return std::nullopt;
    const auto second = text.substr(0, last).rfind(section);
    if (second == std::string_view::npos) return std::nullopt;
    auto max = read_decimal(trim_space(text.substr(last + section.size())));
    auto online = read_decimal(trim_space(text.substr(second + section.size(), last - second - section.size())));
    if (!max || !online) return std::nullopt;
    answer.motd = std::string(text.substr(0, second));
    answer.online = *online;
    answer.max = *max;
    return answer;
}

ServerStatus parse_ping_status(std::string query, std::string address, const nlohmann::json& root,
                               std::uint64_t latency_ms) {
    ServerStatus status;
    status.query = std::move(query);
    status.address = std::move(address);
    status.latency_ms = latency_ms;
    if (!root.is_object()) return status;
    if (const auto* version = member(root, "version"); version && version->is_object()) {
        StatusVersion read;
        if (const auto* name = member(*version, "name"); name && name->is_string()) read.name = name->get<std::string>();
        read.name_plain = strip_format_codes(read.name);
        if (const auto* protocol = member(*version, "protocol")) read.protocol = lenient_integer(*protocol).value_or(-1);
        status.version = std::move(read);
    }
    if (const auto* players = member(root, "players"); players && players->is_object()) {
        StatusPlayers read;
        if (const auto* online = member(*players, "online")) read.online = lenient_integer(*online).value_or(0);
        if (const auto* max = member(*players, "max")) read.max = lenient_integer(*max).value_or(0);
        if (const auto* sample = member(*players, "sample"); sample && sample->is_array()) {
            for (const auto& entry : *sample) {
                if (!entry.is_object()) continue;
                const auto* name = member(entry, "name");
                if (!name || !name->is_string()) continue;
                const auto* id = member(entry, "id");
                read.sample.push_back({name->get<std::string>(), id && id->is_string() ? id->get<std::string>() : ""});
            }
        }
        status.players = std::move(read);
    }
    if (const auto* description = member(root, "description"); description && !description->is_null())
        status.description_plain = chat_plain_text(*description);
    if (const auto* favicon = member(root, "favicon"); favicon && favicon->is_string())
        status.favicon = decode_favicon(favicon->get_ref<const std::string&>());
    if (const auto* secure = member(root, "enforcesSecureChat"); secure && secure->is_boolean())
        status.enforces_secure_chat = secure->get<bool>();
    return status;
}

std::optional<Bytes> decode_favicon(std::string_view text) {
    if (text.starts_with("data:")) {
        if (const auto comma = text.find(','); comma != std::string_view::npos) text.remove_prefix(comma + 1);
    }
    std::string compact;
    compact.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto rest = text.substr(i);
        // A white-space character at this position: skip it whole.
        if (ascii_space(rest[0])) {
            ++i;
            continue;
        }
        if (rest.starts_with("\xC2\xA0") || rest.starts_with("\xC2\x85")) {
            i += 2;
            continue;
        }
        if (rest.size() >= 3 && (rest.starts_with("\xE3\x80\x80") || rest.starts_with("\xE2\x80\xAF") ||
                                 rest.starts_with("\xE2\x81\x9F") ||
                                 (rest.starts_with("\xE2\x80") && static_cast<unsigned char>(rest[2]) <= 0x8A))) {
            i += 3;
            continue;
        }
        compact.push_back(rest[0]);
        ++i;
    }
    auto bytes = decode_base64(compact, true);
    if (!bytes) bytes = decode_base64(compact, false);
    static constexpr std::uint8_t png[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (!bytes || bytes->size() < 8 || !std::equal(png, png + 8, bytes->begin())) return std::nullopt;
    return bytes;
}

std::string chat_plain_text(const nlohmann::json& component) {
    std::string out;
    plain_text_into(component, out, 0);
    return strip_format_codes(out);
}

std::string strip_format_codes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i).starts_with("\xC2\xA7")) {
            i += 2;
            if (i >= text.size()) break;
            // Skip the whole UTF-8 character after the mark.
            const auto lead = static_cast<unsigned char>(text[i]);
            i += lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            continue;
        }
        out.push_back(text[i]);
        ++i;
    }
    return out;
}

}  // namespace zr_mc::server::ping

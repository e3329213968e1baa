// The game's Server List Ping: the modern exchange (handshake, status, ping and pong) with a
// fallback to the legacy ping of old servers, the status answer it gives and the codecs of its
// bytes.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

namespace zr_mc::server::ping {

// What a failed ping tells its caller.
enum class PingFailureKind : std::uint8_t { InvalidAddress, NotFound, Refused, TimedOut, BadAnswer, Other };

struct PingFailure {
    PingFailureKind kind = PingFailureKind::Other;
    std::string address;  // the address text of the ping
    std::string message;  // English, lower case
};
// "server ping to {address} failed: {message}"
std::string to_string(const PingFailure& failure);

struct PingOptions {
    // The limit of every single step (a lookup, a connection attempt, a write, a read).
    std::chrono::nanoseconds timeout = std::chrono::seconds(4);
    std::int32_t protocol_version = 767;
    // A modern ping that failed with a bad or broken answer is tried once more as a legacy ping.
    bool legacy_fallback = true;
    // A Minecraft SRV record is looked up first when the port, given or default, is 25565.
    bool srv_lookup = true;
};

// A server address as the player writes it: "host", "host:port", "[v6]:port" or a bare IPv6
// address.
struct PingAddress {
    std::string host;
    std::uint16_t port = 25565;
    bool port_given = false;
    // "host:port", the host in square brackets when it is an IPv6 address.
    std::string text() const;
};
std::optional<PingAddress> parse_server_address(std::string_view text);

struct StatusVersion {
    std::string name;        // as sent
    std::string name_plain;  // formatting codes removed
    std::int64_t protocol = -1;
};

struct PlayerSample {
    std::string name;
    std::string id;
};

struct StatusPlayers {
    std::int64_t online = 0;
    std::int64_t max = 0;
    std::vector<PlayerSample> sample;
};

struct ServerStatus {
    std::string query;    // the caller's address text, byte for byte
    std::string address;  // the socket address the ping was connected to
    // The description as plain text; none when the server sent none.
    std::optional<std::string> description_plain;
    std::optional<StatusVersion> version;
    std::optional<StatusPlayers> players;
    std::optional<std::vector<std::uint8_t>> favicon;  // a PNG file
    std::uint64_t latency_ms = 0;
    bool legacy = false;
    std::optional<bool> enforces_secure_chat;
};

// Pings one server. Never throws; every failure is a PingFailure.
boost::asio::awaitable<std::expected<ServerStatus, PingFailure>> ping_server_status(std::string address,
                                                                                     PingOptions options);

// ---- The bytes of the exchange ------------------------------------------------------------
void append_varint(std::vector<std::uint8_t>& out, std::uint32_t value);
// VarInt(length of VarInt(id) + payload), VarInt(id), payload.
std::vector<std::uint8_t> frame_packet(std::uint32_t id, std::span<const std::uint8_t> payload);
std::vector<std::uint8_t> handshake_packet(const PingAddress& address, std::int32_t protocol_version);
std::vector<std::uint8_t> legacy_server_ping(const PingAddress& address);

// A packet body's length once its length VarInt has been read: the failure text, if any.
std::optional<std::string> check_packet_length(std::int32_t length);
struct PingPacket {
    std::uint32_t id = 0;
    std::vector<std::uint8_t> payload;
};
// A packet body (after its length): the id and the rest, or "bad packet id".
std::expected<PingPacket, std::string> split_packet(std::span<const std::uint8_t> body);
// The JSON text of a status response's payload, or "bad string length" / "truncated status string".
std::expected<std::string_view, std::string> read_status_text(std::span<const std::uint8_t> payload);
// The status document: exactly one JSON object, optionally followed by white space.
std::expected<nlohmann::json, std::string> parse_status_document(std::string_view text);

struct LegacyAnswer {
    std::optional<std::int64_t> protocol;
    std::optional<std::string> version;
    std::string motd;
    std::int64_t online = 0;
    std::int64_t max = 0;
};
// UTF-16BE to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string decode_utf16_be(std::span<const std::uint8_t> bytes);
// The text of a legacy kick packet, in either of its two layouts; none when it reads as neither.
std::optional<LegacyAnswer> parse_legacy_response(std::string_view text);

// ---- The status answer ----------------------------------------------------------------------
// Fills the status from the document; never fails (unusable members keep their defaults).
ServerStatus parse_ping_status(std::string query, std::string address, const nlohmann::json& root,
                               std::uint64_t latency_ms);
// The favicon text ("data:...," prefix optional, Base64 possibly broken over lines) as PNG bytes.
std::optional<std::vector<std::uint8_t>> decode_favicon(std::string_view text);
// A chat component (text, object with "text" and "extra", or array) as plain text, without
// formatting codes.
std::string chat_plain_text(const nlohmann::json& component);
// Removes every "§" and the character after it.
std::string strip_format_codes(std::string_view text);

}  // namespace zr_mc::server::ping

// The Server List Ping: its bytes, the status answer and pings of loopback stand-ins.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "zr_mc/server/ping.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/stand_in_ping_server.hpp"

namespace {

namespace ping = zr_mc::server::ping;
using Bytes = std::vector<std::uint8_t>;

std::string hex(const Bytes& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (auto byte : bytes) {
        if (!out.empty()) out.push_back(' ');
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 15]);
    }
    return out;
}

TEST(ServerPingBytes, HandshakeLegacyRequestAndVarInts) {
    const auto address = *ping::parse_server_address("localhost");
    EXPECT_EQ(hex(ping::handshake_packet(address, 767)), "10 00 FF 05 09 6C 6F 63 61 6C 68 6F 73 74 63 DD 01");
    EXPECT_EQ(hex(ping::frame_packet(0, {})), "01 00");
    EXPECT_EQ(hex(ping::legacy_server_ping(address)),
              "FE 01 FA 00 0B 00 4D 00 43 00 7C 00 50 00 69 00 6E 00 67 00 48 00 6F 00 73 00 74 00 19 4E 00 09 00 6C "
              "00 6F 00 63 00 61 00 6C 00 68 00 6F 00 73 00 74 00 00 63 DD");
    // A character outside the Basic Multilingual Plane counts as two code units in both lengths.
    const auto wide = ping::legacy_server_ping(*ping::parse_server_address("\xF0\x9F\x98\x80"));
    EXPECT_EQ(wide[28], 7 + 2 * 2);
    EXPECT_EQ(wide[31], 2);
    struct Case { std::uint32_t value; std::string bytes; };
    for (const auto& c : {Case{300, "AC 02"}, Case{767, "FF 05"}, Case{4294967295u, "FF FF FF FF 0F"}, Case{0, "00"}}) {
        Bytes out;
        ping::append_varint(out, c.value);
        EXPECT_EQ(hex(out), c.bytes) << c.value;
    }
}

TEST(ServerPingBytes, PacketAndStatusTextLimits) {
    EXPECT_EQ(ping::check_packet_length(0), "packet length out of range");
    EXPECT_EQ(ping::check_packet_length(4194305), "packet length out of range");
    EXPECT_EQ(ping::check_packet_length(4194304), std::nullopt);
    EXPECT_EQ(ping::check_packet_length(-1), "negative packet length");
    EXPECT_EQ(ping::split_packet(Bytes{0x80}).error(), "bad packet id");
    auto packet = ping::split_packet(Bytes{0xAC, 0x02, 7});
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->id, 300u);
    EXPECT_EQ(packet->payload, Bytes{7});

    EXPECT_EQ(ping::read_status_text(Bytes{}).error(), "bad string length");
    EXPECT_EQ(ping::read_status_text(Bytes{0x0A, 1, 2, 3, 4, 5}).error(), "truncated status string");
    EXPECT_EQ(ping::read_status_text(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}).error(), "truncated status string");
    const Bytes with_extra{2, '{', '}', 'x', 'y'};
    auto text = ping::read_status_text(with_extra);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "{}");

    EXPECT_EQ(ping::parse_status_document("[]").error(), "status JSON is not an object");
    EXPECT_TRUE(ping::parse_status_document("{} "));
    EXPECT_TRUE(ping::parse_status_document("{}x").error().starts_with("status is not JSON: "));
}

TEST(ServerPingBytes, LegacyAnswers) {
    using namespace std::string_literals;
    auto modern = ping::parse_legacy_response("\xC2\xA7" "1\0" "127\0" "1.6.4\0" "A \xC2\xA7" "aMOTD\0 3 \0x"s);
    ASSERT_TRUE(modern);
    EXPECT_EQ(modern->protocol, 127);
    EXPECT_EQ(modern->version, "1.6.4");
    EXPECT_EQ(modern->motd, "A \xC2\xA7" "aMOTD");
    EXPECT_EQ(modern->online, 3);
    EXPECT_EQ(modern->max, 0);
    EXPECT_FALSE(ping::parse_legacy_response("\xC2\xA7" "1\0" "47\0" "1.8\0motd"s));

    auto old = ping::parse_legacy_response("A\xC2\xA7" "B\xC2\xA7" "C\xC2\xA7 5\xC2\xA7 20 ");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->motd, "A\xC2\xA7" "B\xC2\xA7" "C");
    EXPECT_EQ(old->online, 5);
    EXPECT_EQ(old->max, 20);
    EXPECT_FALSE(old->protocol);
    EXPECT_FALSE(old->version);
    EXPECT_FALSE(ping::parse_legacy_response("Hello\xC2\xA7" "5"));
    EXPECT_FALSE(ping::parse_legacy_response("Hello\xC2\xA7" "5\xC2\xA7x"));
    EXPECT_FALSE(ping::parse_legacy_response(""));

    // An unpaired surrogate becomes U+FFFD; a pair becomes one character.
    EXPECT_EQ(ping::decode_utf16_be(Bytes{0xD8, 0x00, 0x00, 0x41}), "\xEF\xBF\xBD" "A");
    EXPECT_EQ(ping::decode_utf16_be(Bytes{0xD8, 0x3D, 0xDE, 0x00}), "\xF0\x9F\x98\x80");
}

TEST(ServerPingStatus, ReadsLenientlyAndDecodesTheIcon) {
    const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + "rest";
    // "iVBORw0KGgpyZXN0" is the Base64 of those bytes.
    auto status = ping::parse_ping_status(
        " q ", "127.0.0.1:1",
        nlohmann::json::parse(R"({"version":{"name":"\u00a7cServer 1.21","protocol":" 47 "},
            "players":{"max":"100","sample":[{"name":"A","id":"x"},{"id":"y"},"B",{"name":"C"}]},
            "description":{"text":"A","extra":[{"text":"\u00a7cB","color":"red"}]},
            "favicon":"data:image/png;base64,iVBO\nRw0K\r\nGgpy ZXN0","enforcesSecureChat":"true"})"),
        12);
    EXPECT_EQ(status.query, " q ");
    ASSERT_TRUE(status.version);
    EXPECT_EQ(status.version->name_plain, "Server 1.21");
    EXPECT_EQ(status.version->protocol, 47);
    ASSERT_TRUE(status.players);
    EXPECT_EQ(status.players->online, 0);
    EXPECT_EQ(status.players->max, 100);
    ASSERT_EQ(status.players->sample.size(), 2u);
    EXPECT_EQ(status.players->sample[1].name, "C");
    EXPECT_EQ(status.description_plain, "AB");
    ASSERT_TRUE(status.favicon);
    EXPECT_EQ(std::string(status.favicon->begin(), status.favicon->end()), png);
    EXPECT_FALSE(status.enforces_secure_chat);

    struct Case { std::string favicon; bool decodes; };
    const Case cases[] = {{"iVBORw0KGgpyZXN0", true},
                          {"iVBORw0KGgo", true},             // unpadded
                          {"iVBORw0KGgo=", true},            // padded
                          {"/9j/4AAQSkZJRg==", false},       // a JPEG
                          {"iVBORw==", false},                // fewer than 8 bytes
                          {"iVBORw0KGgpy-XN0", false},       // URL-safe alphabet
                          {"DATA:x,iVBORw0KGgpyZXN0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.favicon);
        EXPECT_EQ(ping::decode_favicon(c.favicon).has_value(), c.decodes);
    }

    auto numbers = ping::parse_ping_status("", "", nlohmann::json::parse(R"({"version":{"protocol":47.9},"players":[]})"), 0);
    EXPECT_EQ(numbers.version->protocol, 47);
    EXPECT_FALSE(numbers.players);
    EXPECT_FALSE(numbers.description_plain);
    EXPECT_EQ(ping::parse_ping_status("", "", nlohmann::json::parse(R"({"version":{"protocol":"4x"}})"), 0).version->protocol, -1);
}

TEST(ServerPingAddress, ReadsTheForms) {
    struct Case { std::string_view text; std::optional<std::string> parsed; };
    const Case cases[] = {{"example.org", "example.org:25565"},  {" example.org:25566 ", "example.org:25566"},
                          {"[::1]:25570", "[::1]:25570"},         {"::1", "[::1]:25565"},
                          {"host:70000", std::nullopt},           {"host:", std::nullopt},
                          {"", std::nullopt},                     {"[::1", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        auto parsed = ping::parse_server_address(c.text);
        EXPECT_EQ(parsed ? std::optional<std::string>(parsed->text()) : std::nullopt, c.parsed);
    }
}

ping::PingOptions quick(std::chrono::milliseconds limit = std::chrono::milliseconds(2000)) {
    ping::PingOptions options;
    options.timeout = limit;
    return options;
}

TEST(ServerPingLive, ModernLegacyRefusedAndSilentServers) {
    zr_testkit::TestRuntime rt;
    {
        zr_testkit::StandInPingServer server(zr_testkit::PingBehaviour::Modern,
                                             R"({"players":{"online":-3,"max":20},"description":"Merhaba"})");
        auto status = rt.run(ping::ping_server_status(server.address(), quick()));
        ASSERT_TRUE(status) << ping::to_string(status.error());
        EXPECT_FALSE(status->legacy);
        EXPECT_EQ(status->query, server.address());
        EXPECT_EQ(status->address, server.address());
        EXPECT_EQ(status->players->online, -3);
        EXPECT_EQ(status->description_plain, "Merhaba");
    }
    {
        // The pong never comes: the status still counts, with the status time as latency.
        zr_testkit::StandInPingServer server(zr_testkit::PingBehaviour::ModernNoPong, "{}");
        auto status = rt.run(ping::ping_server_status(server.address(), quick(std::chrono::milliseconds(300))));
        ASSERT_TRUE(status) << ping::to_string(status.error());
        EXPECT_LT(status->latency_ms, 300u);
    }
    {
        zr_testkit::StandInPingServer server(zr_testkit::PingBehaviour::OldServer, "Eski sunucu\xC2\xA7" "2\xC2\xA7" "10");
        auto status = rt.run(ping::ping_server_status(server.address(), quick()));
        ASSERT_TRUE(status) << ping::to_string(status.error());
        EXPECT_TRUE(status->legacy);
        EXPECT_EQ(status->description_plain, "Eski sunucu");
        EXPECT_EQ(status->players->online, 2);
        EXPECT_EQ(status->players->max, 10);
        EXPECT_EQ(server.connections(), 2);
        // Without the fallback the modern failure is the answer.
        auto options = quick();
        options.legacy_fallback = false;
        auto failed = rt.run(ping::ping_server_status(server.address(), options));
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().kind, ping::PingFailureKind::BadAnswer);
    }
    {
        zr_testkit::StandInPingServer server(zr_testkit::PingBehaviour::Silent, "");
        const auto began = std::chrono::steady_clock::now();
        auto failed = rt.run(ping::ping_server_status(server.address(), quick(std::chrono::milliseconds(300))));
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().kind, ping::PingFailureKind::TimedOut);
        EXPECT_EQ(failed.error().message, "status response timed out");
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
        EXPECT_EQ(server.connections(), 1);  // no legacy attempt after a timeout
    }
    std::uint16_t closed_port = 0;
    { closed_port = zr_testkit::StandInPingServer(zr_testkit::PingBehaviour::Silent, "").port(); }
    auto refused = rt.run(ping::ping_server_status("127.0.0.1:" + std::to_string(closed_port), quick()));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ping::PingFailureKind::Refused);
    EXPECT_EQ(ping::to_string(refused.error()).rfind("server ping to 127.0.0.1:" + std::to_string(closed_port) + " failed: ", 0), 0u);
    auto invalid = rt.run(ping::ping_server_status(" host:x ", quick()));
    ASSERT_FALSE(invalid);
    EXPECT_EQ(invalid.error().kind, ping::PingFailureKind::InvalidAddress);
    EXPECT_EQ(invalid.error().address, "host:x");
}

}  // namespace

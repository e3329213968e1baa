#include "zr_testkit/stand_in_server.hpp"

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <future>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using namespace std::chrono_literals;
using tcp = asio::ip::tcp;
using zr_testkit::MessageKind;
using zr_testkit::StandInServer;
using zr_testkit::WebSocketSession;

// A blocking client; reads give up after ten seconds so that a fault fails instead of hanging.
template <class Next>
void limit_reads(Next& next) {
    timeval limit{10, 0};
    ::setsockopt(beast::get_lowest_layer(next).native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

struct PlainClient {
    asio::io_context io;
    websocket::stream<tcp::socket> socket{io};

    PlainClient(const StandInServer& server, const std::string& target) {
        socket.next_layer().connect({asio::ip::make_address_v4("127.0.0.1"), server.port()});
        limit_reads(socket.next_layer());
        socket.handshake("127.0.0.1:" + std::to_string(server.port()), target);
    }

    std::string read(beast::error_code& error) {
        beast::flat_buffer buffer;
        socket.read(buffer, error);
        return beast::buffers_to_string(buffer.data());
    }
};

TEST(StandInWebSocket, EchoReturnsTextAndBinaryMessagesAsSent) {
    StandInServer server;
    server.websocket_echo("/echo");
    PlainClient client(server, "/echo?room=1");
    struct Case {
        std::string data;
        bool text;
    };
    const Case cases[] = {{"merhaba dünya", true}, {std::string("\x00\x01\xff", 3), false}, {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        client.socket.text(c.text);
        client.socket.write(asio::buffer(c.data));
        beast::error_code error;
        EXPECT_EQ(client.read(error), c.data);
        ASSERT_FALSE(error) << error.message();
        EXPECT_EQ(client.socket.got_text(), c.text);
    }
    client.socket.close(websocket::close_code::normal);

    auto upgrade = server.requests().at(0);
    EXPECT_EQ(upgrade.target, "/echo?room=1");
    EXPECT_EQ(upgrade.header("Upgrade"), "websocket");
}

TEST(StandInWebSocket, ScriptedHandlerReceivesSendsAndClosesWithItsCode) {
    StandInServer server;
    std::promise<std::string> received;
    server.websocket("/social", [&](WebSocketSession& session) {
        auto hello = session.receive();
        received.set_value(hello ? hello->data : "<nothing>");
        session.send(R"({"type":"welcome"})");
        session.send("\x01\x02", MessageKind::Binary);
        session.close(4001, "session expired");
    });

    PlainClient client(server, "/social");
    client.socket.write(asio::buffer(std::string(R"({"type":"hello"})")));
    beast::error_code error;
    EXPECT_EQ(client.read(error), R"({"type":"welcome"})");
    EXPECT_TRUE(client.socket.got_text());
    EXPECT_EQ(client.read(error), "\x01\x02");
    EXPECT_FALSE(client.socket.got_text());
    client.read(error);
    EXPECT_EQ(error, websocket::error::closed);
    EXPECT_EQ(client.socket.reason().code, 4001);
    const auto& reason = client.socket.reason().reason;
    EXPECT_EQ(std::string(reason.data(), reason.size()), "session expired");
    EXPECT_EQ(received.get_future().get(), R"({"type":"hello"})");
}

TEST(StandInWebSocket, HandlerSeesTheClientsCloseCode) {
    StandInServer server;
    std::promise<std::optional<std::uint16_t>> seen;
    server.websocket("/voice", [&](WebSocketSession& session) {
        while (session.receive()) {
        }
        seen.set_value(session.peer_close_code());
    });
    PlainClient client(server, "/voice");
    client.socket.close(websocket::close_reason(static_cast<websocket::close_code>(4100), "left"));
    EXPECT_EQ(seen.get_future().get(), std::optional<std::uint16_t>(4100));
}

TEST(StandInWebSocket, DropEndsTheConnectionWithoutACloseFrame) {
    StandInServer server;
    server.websocket("/drop", [](WebSocketSession& session) {
        session.send("last words");
        session.drop();
    });
    PlainClient client(server, "/drop");
    beast::error_code error;
    EXPECT_EQ(client.read(error), "last words");
    client.read(error);
    EXPECT_TRUE(error);
    EXPECT_NE(error, websocket::error::closed);
}

TEST(StandInWebSocket, StopReleasesAHandlerWaitingForAMessage) {
    auto server = std::make_unique<StandInServer>();
    std::promise<void> entered;
    std::atomic<bool> got_nothing{false};
    server->websocket("/idle", [&](WebSocketSession& session) {
        entered.set_value();
        got_nothing = !session.receive().has_value();
    });
    PlainClient client(*server, "/idle");
    entered.get_future().wait();
    const auto start = std::chrono::steady_clock::now();
    server.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(got_nothing);
}

TEST(StandInWebSocket, EchoOverTlsWithTheTestCa) {
    StandInServer server{{.scheme = zr_testkit::Scheme::Https}};
    server.websocket_echo("/secure");
    ASSERT_TRUE(server.ws_url("/secure").starts_with("wss://127.0.0.1:"));

    asio::io_context io;
    asio::ssl::context tls(asio::ssl::context::tls_client);
    tls.load_verify_file(server.ca_file().string());
    tls.set_verify_mode(asio::ssl::verify_peer);
    websocket::stream<beast::ssl_stream<tcp::socket>> socket(io, tls);
    socket.next_layer().set_verify_callback(asio::ssl::host_name_verification("127.0.0.1"));
    beast::get_lowest_layer(socket).connect({asio::ip::make_address_v4("127.0.0.1"), server.port()});
    limit_reads(socket.next_layer().next_layer());
    socket.next_layer().handshake(asio::ssl::stream_base::client);
    socket.handshake("127.0.0.1:" + std::to_string(server.port()), "/secure");

    socket.write(asio::buffer(std::string("güvenli")));
    beast::flat_buffer buffer;
    socket.read(buffer);
    EXPECT_EQ(beast::buffers_to_string(buffer.data()), "güvenli");
    socket.close(websocket::close_code::normal);
}

}  // namespace

// TLS in front of the plain serving. The handshake and the record layer are done here, and the
// clear bytes go through a socket pair to the HTTP and WebSocket code the plain server runs.
// That code is the dearest to compile in the test kit; served this way it is compiled for one
// stream type only.
#include "stand_in_tls_relay.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <system_error>

namespace zr_testkit::stand_in {

namespace {

using TlsStream = beast::ssl_stream<beast::tcp_stream>;
using LocalSocket = asio::local::stream_protocol::socket;

struct Relay {
    Relay(TlsStream secure, LocalSocket clear) : secure(std::move(secure)), clear(std::move(clear)) {}

    void close() {
        beast::error_code ignored;
        beast::get_lowest_layer(secure).socket().close(ignored);
        clear.close(ignored);
    }

    TlsStream secure;
    LocalSocket clear;
    // Set once the serving code has taken the connection over as a WebSocket, whose closing
    // handshake ends with the TLS closing alerts; HTTP connections are cut without them.
    bool graceful = false;
};

constexpr std::size_t chunk_size = 16 * 1024;

// The client's bytes to the serving code. When the client is done, the serving code reads the
// end of its stream, as it would on a plain connection.
asio::awaitable<void> client_to_server(std::shared_ptr<Relay> relay) {
    std::array<char, chunk_size> chunk;
    for (;;) {
        auto [read_error, size] =
            co_await relay->secure.async_read_some(asio::buffer(chunk), asio::as_tuple(asio::use_awaitable));
        if (size > 0) {
            auto [write_error, written] = co_await asio::async_write(relay->clear, asio::buffer(chunk.data(), size),
                                                                     asio::as_tuple(asio::use_awaitable));
            if (write_error)
                break;
        }
        if (read_error)
            break;
    }
    beast::error_code ignored;
    relay->clear.shutdown(asio::socket_base::shutdown_send, ignored);
}

// The serving code's bytes to the client. When the serving code closes its end, the connection
// is closed the way a TLS server closes it: a WebSocket with the closing alerts, an HTTP
// connection at once.
asio::awaitable<void> server_to_client(std::shared_ptr<Relay> relay) {
    std::array<char, chunk_size> chunk;
    for (;;) {
        auto [read_error, size] =
            co_await relay->clear.async_read_some(asio::buffer(chunk), asio::as_tuple(asio::use_awaitable));
        if (size > 0) {
            auto [write_error, written] = co_await asio::async_write(relay->secure, asio::buffer(chunk.data(), size),
                                                                     asio::as_tuple(asio::use_awaitable));
            if (write_error)
                break;
        }
        if (read_error)
            break;
    }
    if (relay->graceful)
        co_await relay->secure.async_shutdown(asio::as_tuple(asio::use_awaitable));
    relay->close();
}

}  // namespace

asio::awaitable<void> relay_tls(tcp::socket socket, ssl::context& context,
                                std::function<void(tcp::socket clear_end, std::function<void()> graceful)> serve,
                                std::function<void(std::function<void()>)> on_close) {
    auto executor = co_await asio::this_coro::executor;
    auto relay = std::make_shared<Relay>(TlsStream(beast::tcp_stream(std::move(socket)), context),
                                         LocalSocket(executor));
    on_close([relay] { relay->close(); });
    auto [handshake_error] =
        co_await relay->secure.async_handshake(ssl::stream_base::server, asio::as_tuple(asio::use_awaitable));
    int ends[2];
    if (handshake_error || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        relay->close();
        co_return;
    }
    relay->clear.assign(asio::local::stream_protocol(), ends[0]);
    // The serving code takes the TCP socket type. Only reads, writes, shutdowns and closes are
    // done on this end, which behave the same on a Unix socket.
    tcp::socket clear_end(executor);
    clear_end.assign(tcp::v4(), ends[1]);

    asio::co_spawn(executor, client_to_server(relay), asio::detached);
    serve(std::move(clear_end), [relay] { relay->graceful = true; });
    co_await server_to_client(relay);
}

}  // namespace zr_testkit::stand_in

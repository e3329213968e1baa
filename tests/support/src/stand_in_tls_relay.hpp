// TLS for the stand-in server, relayed to its plain serving (see stand_in_tls_relay.cpp).
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <functional>

#include "stand_in_server_state.hpp"

namespace zr_testkit::stand_in {

// Does the server's handshake on `socket`, hands `serve` the clear end of a socket pair, and
// relays between the two until either side is done. `serve` calls `graceful` when the end of
// its stream should close the connection with the TLS closing alerts. `on_close` first receives a closer that
// ends both sides at once, for the server's stop; it holds from the handshake on.
asio::awaitable<void> relay_tls(tcp::socket socket, ssl::context& context,
                                std::function<void(tcp::socket clear_end, std::function<void()> graceful)> serve,
                                std::function<void(std::function<void()>)> on_close);

}  // namespace zr_testkit::stand_in

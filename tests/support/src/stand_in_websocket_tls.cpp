// WebSocket serving over TLS.
#include "stand_in_websocket.hpp"

#include <boost/beast/websocket/ssl.hpp>

namespace zr_testkit {

template stand_in::asio::awaitable<void>
StandInServer::State::serve_websocket<stand_in::TlsStream>(stand_in::TlsStream, Upgrade);

}  // namespace zr_testkit

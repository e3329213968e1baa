// WebSocket serving over plain TCP.
#include "stand_in_websocket.hpp"

namespace zr_testkit {

template stand_in::asio::awaitable<void>
StandInServer::State::serve_websocket<stand_in::PlainStream>(stand_in::PlainStream, Upgrade);

}  // namespace zr_testkit

// HTTP serving over TLS.
#include "stand_in_http.hpp"

namespace zr_testkit {

template stand_in::asio::awaitable<std::optional<StandInServer::State::Upgrade>>
StandInServer::State::serve_http<stand_in::TlsStream>(stand_in::TlsStream&, std::uint64_t);

}  // namespace zr_testkit

// HTTP serving over plain TCP.
#include "stand_in_http.hpp"

namespace zr_testkit {

template stand_in::asio::awaitable<std::optional<StandInServer::State::Upgrade>>
StandInServer::State::serve_http<stand_in::PlainStream>(stand_in::PlainStream&, std::uint64_t);

}  // namespace zr_testkit

// The keyring calls as awaitables that run on the runtime's blocking pool, so that no async
// worker waits on D-Bus. A call that throws comes back as a KeyringError.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "zr_keyring/keyring.hpp"

namespace zr_keyring {

boost::asio::awaitable<std::expected<std::optional<Bytes>, KeyringError>> get_async(std::shared_ptr<Backend> backend,
                                                                                    std::string name);
boost::asio::awaitable<std::expected<void, KeyringError>> set_async(std::shared_ptr<Backend> backend, std::string name,
                                                                     Bytes secret);
boost::asio::awaitable<std::expected<void, KeyringError>> remove_async(std::shared_ptr<Backend> backend,
                                                                        std::string name);

}  // namespace zr_keyring

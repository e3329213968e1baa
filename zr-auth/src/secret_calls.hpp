// The secret store's calls as awaitables on the runtime's blocking pool: the keyring may wait
// on D-Bus, which no async worker should.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "zr_auth/secrets.hpp"

namespace zr_auth::secrets {

boost::asio::awaitable<std::expected<std::optional<AccountSecrets>, AuthError>> load_secrets(std::shared_ptr<SecretStore> store,
                                                                                              model::Uuid id);
boost::asio::awaitable<std::expected<void, AuthError>> save_secrets(std::shared_ptr<SecretStore> store, model::Uuid id,
                                                                    AccountSecrets secrets);
boost::asio::awaitable<std::expected<void, AuthError>> delete_secrets(std::shared_ptr<SecretStore> store, model::Uuid id);

}  // namespace zr_auth::secrets

// An account's session secrets and where they are kept: the desktop keyring, as a head
// entry plus chunk entries in one of two alternating slots (so that a reader never joins two
// saves), or memory for this run only.
#pragma once

#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "zr_auth/error.hpp"
#include "zr_auth/model.hpp"

namespace zr_keyring {
class Backend;
}

namespace zr_auth::secrets {

struct AccountSecrets {
    std::optional<std::string> refresh_token;
    std::string access_token;
    model::Time expires_at{};
    std::optional<std::string> xuid;
    bool operator==(const AccountSecrets&) const = default;
};

// {"refreshToken","accessToken","expiresAt","xuid"} in that order, compact.
std::string write_account_secrets(const AccountSecrets& secrets);
// The object form, or the four values as an array in the same order; unknown members are
// skipped, a repeated member or trailing text is refused.
std::expected<AccountSecrets, std::string> parse_account_secrets(std::string_view text);

// Blocking; callers on the async runtime use the blocking pool.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual std::expected<std::optional<AccountSecrets>, AuthError> load(const model::Uuid& account) = 0;
    virtual std::expected<void, AuthError> save(const model::Uuid& account, const AccountSecrets& secrets) = 0;
    virtual std::expected<void, AuthError> remove(const model::Uuid& account) = 0;
};

// JSON of a session is cut into chunks of this many bytes, at most `max_chunks` of them.
inline constexpr std::size_t chunk_size = 1800;
inline constexpr std::size_t max_chunks = 16;

class KeyringSecrets final : public SecretStore {
public:
    explicit KeyringSecrets(std::shared_ptr<zr_keyring::Backend> backend);

    // A session that cannot be read whole (unknown header, missing chunk, damaged JSON) is
    // logged and given as none; only a keyring failure is an error.
    std::expected<std::optional<AccountSecrets>, AuthError> load(const model::Uuid& account) override;
    std::expected<void, AuthError> save(const model::Uuid& account, const AccountSecrets& secrets) override;
    // Removes the head, its chunks and leftovers of interrupted saves.
    std::expected<void, AuthError> remove(const model::Uuid& account) override;

private:
    std::shared_ptr<zr_keyring::Backend> backend_;
};

// Secrets for this run only: nothing is written anywhere.
class MemorySecretStore final : public SecretStore {
public:
    std::expected<std::optional<AccountSecrets>, AuthError> load(const model::Uuid& account) override;
    std::expected<void, AuthError> save(const model::Uuid& account, const AccountSecrets& secrets) override;
    std::expected<void, AuthError> remove(const model::Uuid& account) override;

private:
    std::mutex mutex_;
    std::map<model::Uuid, AccountSecrets> secrets_;
};

}  // namespace zr_auth::secrets

// Carrying out a pending reset at start-up, before logging exists: wait for the launcher
// that asked, remove the stored secrets of the saved accounts, remove the accounts, settings
// and logs, and drop the request so the reset happens once.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>
#include <string>

#include "startup/reset_note.hpp"
#include "zr_auth/model.hpp"

namespace zorvanta_launcher_lib::state {
class SecretStore;
}
namespace zr_keyring {
class Backend;
}

namespace zorvanta_launcher_lib::reset {

// The keychain side of a reset. The desktop keychain layer implements it; without one the
// reset keeps the names of what must still be removed and finishes at a later start.
class SecretCleanup {
public:
    virtual ~SecretCleanup() = default;
    // Whether the desktop keychain could be opened (probed once per process).
    virtual bool available() = 0;
    // Removes one saved account's stored session; false when that failed.
    virtual bool delete_account_session(const zr_auth::model::Account& account) = 0;
    // Removes a local DIZ account's login commands ("diz-login-commands/<id>"); false when
    // that failed.
    virtual bool forget_diz_login(std::string_view account_id) = 0;
    // Removes the cloud DIZ copies the list file names, and updates the list.
    virtual void forget_cloud_copies(const std::filesystem::path& copies_file) = 0;
    // Removes one cloud account's copies ("cloud-diz-rows/<id>"); false when that failed.
    virtual bool forget_cloud_copy(std::string_view account_id) = 0;
    // Removes the social session.
    virtual void forget_social_session() = 0;
};

// The desktop keyring under the launcher's keychain service. It is probed only when a reset,
// or the clean-up an earlier one left, asks for it, so an ordinary start never waits for it.
// The saved accounts' sessions, the DIZ login commands, the cloud DIZ copies and the social
// session are its entries.
class DesktopKeychain final : public SecretCleanup {
public:
    explicit DesktopKeychain(std::string service);
    ~DesktopKeychain() override;
    bool available() override;
    bool delete_account_session(const zr_auth::model::Account& account) override;
    bool forget_diz_login(std::string_view account_id) override;
    void forget_cloud_copies(const std::filesystem::path& copies_file) override;
    bool forget_cloud_copy(std::string_view account_id) override;
    void forget_social_session() override;

private:
    std::string service_;
    bool probed_ = false;
    std::unique_ptr<state::SecretStore> store_;
    std::shared_ptr<zr_keyring::Backend> entries_;  // the same keyring, by entry name
};

struct Outcome {
    std::int64_t at_ms = 0;
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    std::uint64_t files_in_use = 0;
    std::uint64_t secrets = 0;
    std::uint64_t secrets_kept = 0;
    // The keychain could not be opened: the names of the secrets still to remove were kept.
    bool secrets_deferred = false;
    // The request could not be dropped; a mark keeps later starts from resetting again.
    bool request_stuck = false;
    // ... and the mark could not be written either.
    bool mark_failed = false;
};

// A request that had already been carried out but could not be dropped.
struct Repeat {
    std::int64_t at_ms = 0;
    bool dropped = false;
};

// The clean-up of secrets left by an earlier reset while the keychain was unavailable.
struct Deferred {
    bool finished = false;  // false: the keychain is still unavailable, the lists stay
    std::uint64_t secrets = 0;
    std::uint64_t secrets_kept = 0;
};

struct StartReset {
    std::optional<Outcome> outcome;
    std::optional<Repeat> repeat;
    std::optional<Deferred> deferred;
};


// Start-up step: carries out a pending reset in the data folder. `own_pid` is this
// process's id; `wait_limit` bounds the wait for the asking launcher.
StartReset carry_out(const std::filesystem::path& data_dir, SecretCleanup& secrets, std::uint32_t own_pid,
                     std::chrono::milliseconds wait_limit = std::chrono::seconds(15));

// Logs what `carry_out` did, once logging is up.
void log_outcome(const StartReset& result);

}  // namespace zorvanta_launcher_lib::reset

// The account manager: the saved accounts with their multi-step operations (offline accounts,
// removal with undo) and the sessions of Microsoft accounts (renewal, the launch session, the
// session check).
#pragma once

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <deque>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "zr_auth/error.hpp"
#include "zr_auth/history.hpp"
#include "zr_auth/http.hpp"
#include "zr_auth/model.hpp"
#include "zr_auth/secrets.hpp"
#include "zr_auth/skins.hpp"
#include "zr_auth/store.hpp"

namespace zr_rt {
class CancelSignal;
class Clock;
}  // namespace zr_rt

namespace zr_auth {

// An asynchronous lock with one permit, handed to waiters in the order they came.
class AsyncLock : public std::enable_shared_from_this<AsyncLock> {
public:
    // Releases on destruction.
    class Guard {
    public:
        Guard() = default;
        explicit Guard(std::shared_ptr<AsyncLock> lock) : lock_(std::move(lock)) {}
        Guard(Guard&&) noexcept = default;
        Guard& operator=(Guard&& other) noexcept;
        ~Guard();
        void release();

    private:
        std::shared_ptr<AsyncLock> lock_;
    };

    // The lock, or Cancelled when `cancel` fires first (the place in the queue is given up).
    boost::asio::awaitable<std::expected<Guard, AuthError>> acquire(std::shared_ptr<zr_rt::CancelSignal> cancel);
    // The lock now, or none when it is held.
    std::optional<Guard> try_acquire();

    struct Waiter;

private:
    void release();

    std::mutex mutex_;
    bool held_ = false;
    std::deque<std::shared_ptr<Waiter>> waiters_;
};

struct LaunchSession {
    std::string username;
    std::string access_token;           // "0" for an offline account
    std::optional<std::string> xuid;
    std::optional<std::string> client_id;
    model::Uuid uuid;
    model::AccountKind kind = model::AccountKind::Offline;
    bool operator==(const LaunchSession&) const = default;
};

class AuthManager;

// Records the saved account's skin in its history (Microsoft accounts with a skin only); a
// failure is only logged, so the sign-in or profile update that calls it goes on.
void record_worn_skin(AuthManager& manager, const model::Account& account, history::HistorySource source);

// Whether the session is due for renewal: now + margin at or after its expiry (or past what
// the clock can hold).
bool needs_refresh(const secrets::AccountSecrets& secrets, std::chrono::seconds margin, model::Time now);
// The profile's name, id, active skin and capes written into the account.
void apply_profile(model::Account& account, const skins::MinecraftProfile& profile);
// MissingSecrets for a Microsoft account without secrets.
std::expected<LaunchSession, AuthError> build_launch_session(const model::Account& account,
                                                             const std::optional<secrets::AccountSecrets>& secrets,
                                                             std::string_view client_id);

class AuthManager {
public:
    AuthManager(http::SignInClient client, std::shared_ptr<store::AccountStore> store,
                std::shared_ptr<secrets::SecretStore> secrets, const zr_rt::Clock& clock);

    store::AccountStore& store() { return *store_; }
    const http::SignInClient& client() const { return client_; }
    const zr_rt::Clock& clock() const { return clock_; }

    // ---- Account list operations ----
    boost::asio::awaitable<std::expected<model::Account, AuthError>> add_offline_account(std::string name);
    boost::asio::awaitable<std::expected<std::vector<model::Account>, AuthError>> add_offline_accounts(std::vector<std::string> names);
    boost::asio::awaitable<std::expected<model::Account, AuthError>> rename_offline_account(model::Uuid id, std::string name);
    boost::asio::awaitable<std::expected<std::vector<model::Uuid>, AuthError>> remove_accounts(std::vector<model::Uuid> ids);
    boost::asio::awaitable<std::expected<void, AuthError>> remove_account(model::Uuid id);
    boost::asio::awaitable<std::expected<std::pair<model::Account, bool>, AuthError>> restore_removed(model::Uuid id);
    bool forget_removed(const model::Uuid& id);
    void prune_removed();
    void touch_last_used(const model::Uuid& id);
    void set_needs_relogin(const model::Uuid& id, bool flag);
    // Saves a finished browser sign-in under the operations lock: the Microsoft account of the
    // profile's UUID is renewed in place (or a new one appended), its secrets stored first, and
    // it becomes active when `activate` is set or when no account is active. A created account
    // whose list write fails loses its stored secrets again. Answers the account and whether
    // it was created.
    boost::asio::awaitable<std::expected<std::pair<model::Account, bool>, AuthError>> save_signed_in(
        skins::MinecraftProfile profile, secrets::AccountSecrets secrets, bool activate);
    std::shared_ptr<AsyncLock> account_lock(const model::Uuid& id);
    // The lock the page's sign-in command takes while it saves a signed-in account.
    std::shared_ptr<AsyncLock> operation_lock() { return operation_lock_; }

    // ---- Sessions ----
    boost::asio::awaitable<std::expected<secrets::AccountSecrets, AuthError>> refresh_session(
        model::Uuid id, std::shared_ptr<zr_rt::CancelSignal> cancel);
    boost::asio::awaitable<std::expected<model::Account, AuthError>> fresh_profile(model::Uuid id,
                                                                                   std::shared_ptr<zr_rt::CancelSignal> cancel);
    boost::asio::awaitable<std::expected<LaunchSession, AuthError>> launch_session(model::Uuid id);
    boost::asio::awaitable<std::expected<model::SessionCheck, AuthError>> check_session(
        model::Uuid id, std::shared_ptr<zr_rt::CancelSignal> cancel);
    // Saves the profile into the account and records its skin in the history under `source`.
    std::expected<model::Account, AuthError> update_profile(const model::Uuid& id, const skins::MinecraftProfile& profile,
                                                            history::HistorySource source = history::HistorySource::Profile);
    // After a session check found the session working: reads the profile again, with the
    // stored token and no renewal, unless it was read within profile_read_window or the token
    // is about to run out. Its failures are only logged: the check's answer stands.
    boost::asio::awaitable<void> reread_profile(model::Uuid id, std::shared_ptr<zr_rt::CancelSignal> cancel);
    void mark_profile_read(const model::Uuid& id);
    bool profile_read_due(const model::Uuid& id);

    // ---- Skin history ----
    // Set once at start-up; without it recording does nothing and histories read as empty.
    void attach_skin_history(std::shared_ptr<history::SkinHistory> history);
    std::shared_ptr<history::SkinHistory> history_store() const;
    // The account's entries in display order and the texture id it wears now.
    std::expected<std::pair<std::vector<history::HistoryEntry>, std::optional<std::string>>, AuthError> skin_history(
        const model::Uuid& id) const;
    std::expected<void, AuthError> remove_history_entry(const model::Uuid& id, std::string_view texture_id);
    std::expected<void, AuthError> restore_history_entry(const model::Uuid& id, std::string_view texture_id);
    std::expected<void, AuthError> set_history_favorite(const model::Uuid& id, std::string_view texture_id, bool favorite);
    // Downloads a texture from the texture host into the history's cache.
    boost::asio::awaitable<std::expected<std::vector<std::uint8_t>, AuthError>> cache_texture(
        std::string texture_id, std::shared_ptr<zr_rt::CancelSignal> cancel);
    // The address of a history entry's texture on the public texture host.
    std::string history_texture_url(std::string_view texture_id) const;
    // Puts a skin of the history back on with the arm model it was last worn with: uploads
    // the cached (or freshly downloaded) texture, or points the skin at the texture's address
    // when it cannot be had. Answers the stored account; an entry already worn as it is
    // answers the saved account without any request.
    boost::asio::awaitable<std::expected<model::Account, AuthError>> wear_history_entry(
        model::Uuid id, std::string entry_id, std::shared_ptr<zr_rt::CancelSignal> cancel);
    // Downloads the history's missing textures and draws the missing pictures, one entry at a
    // time; answers how many pictures were drawn, or none when `limit` passed first (what was
    // cached so far stays).
    boost::asio::awaitable<std::expected<std::optional<std::uint32_t>, AuthError>> prepare_history_pictures(
        model::Uuid id, std::chrono::steady_clock::duration limit);
    // Tidies the skin history for the saved Microsoft accounts (the automatic cleanup round
    // runs it; blocking): none without a history store.
    std::optional<history::CleanCounts> tidy_skin_history();

    // ---- Player heads ----
    // The account's head cut from its skin and cached in `heads_folder`: none when it has no
    // head source or no jar holds its default skin.
    boost::asio::awaitable<std::expected<std::optional<std::vector<std::uint8_t>>, AuthError>> make_head(
        model::Uuid id, std::filesystem::path heads_folder, std::vector<std::filesystem::path> jars);

    // How long a removal can be undone, and how often the page's check reads a profile.
    static constexpr std::chrono::seconds undo_window{300};
    static constexpr std::chrono::seconds profile_read_window{900};

private:
    struct Removed {
        store::RemovedAccount entry;
        std::optional<secrets::AccountSecrets> secrets;
        std::chrono::steady_clock::time_point removed_at;
    };

    http::SignInClient client_;
    std::shared_ptr<store::AccountStore> store_;
    std::shared_ptr<secrets::SecretStore> secrets_;
    const zr_rt::Clock& clock_;
    std::mutex locks_mutex_;
    std::map<model::Uuid, std::shared_ptr<AsyncLock>> account_locks_;
    std::shared_ptr<AsyncLock> operation_lock_ = std::make_shared<AsyncLock>();
    std::mutex removed_mutex_;
    std::map<model::Uuid, Removed> removed_;
    mutable std::mutex history_mutex_;
    std::shared_ptr<history::SkinHistory> history_;
    std::mutex stamps_mutex_;
    std::map<model::Uuid, std::chrono::steady_clock::time_point> profile_stamps_;
};

}  // namespace zr_auth

// The one managed application state: the data folder, the saved accounts, the secret store,
// the small lock-guarded records the launch and sign-in commands share, and one slot for each
// long-lived service. A service that does not exist yet leaves its slot empty; the features
// that need it stay off.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "commands/jobs.hpp"
#include "error/cmd_error.hpp"
#include "zr_auth/store.hpp"
#include "zr_social/service.hpp"
#include "zr_api/types/zr_social.minecraft.view.hpp"
#include "zr_api/types/zr_voice.view.hpp"

namespace zorvanta_launcher_lib::commands::troubleshoot {
class Crashes;
}

namespace zr_net::client {
class HttpClient;
}

namespace zr_keyring {
class Backend;
}

namespace zr_content::client {
class ContentClient;
}

namespace zr_auth {
class AuthManager;
}
namespace zr_social::minecraft {
class ZorvantaSkins;
}
namespace zr_auth::secrets {
class SecretStore;
}

namespace zorvanta_launcher_lib::state {

// An account's session secrets.
struct AccountSecrets {
    std::string refresh_token;
    std::string access_token;
    std::int64_t expires_at_ms = 0;
    std::string xbox_user_id;
};

// Where the account manager keeps each account's session secrets.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual std::expected<std::optional<AccountSecrets>, std::string> load(const zr_auth::model::Uuid& account) = 0;
    virtual std::expected<void, std::string> save(const zr_auth::model::Uuid& account, const AccountSecrets& secrets) = 0;
    virtual std::expected<void, std::string> remove(const zr_auth::model::Uuid& account) = 0;
};

// Secrets for this run only: nothing is written anywhere.
class SessionStore final : public SecretStore {
public:
    std::expected<std::optional<AccountSecrets>, std::string> load(const zr_auth::model::Uuid& account) override;
    std::expected<void, std::string> save(const zr_auth::model::Uuid& account, const AccountSecrets& secrets) override;
    std::expected<void, std::string> remove(const zr_auth::model::Uuid& account) override;

private:
    std::mutex mutex_;
    std::map<zr_auth::model::Uuid, AccountSecrets> secrets_;
};

// What the start-up needs of the later services; each service's issue fills its slot.
class SocialSlot {
public:
    virtual ~SocialSlot() = default;
    // Offers a link to a waiting social sign-in; true when it was taken.
    virtual bool take_sign_in_link(std::string_view url) = 0;
};

struct VoiceRoomView {
    std::string room;
    bool muted = false;
};

class VoiceSlot {
public:
    virtual ~VoiceSlot() = default;
    virtual std::optional<VoiceRoomView> room() = 0;
    virtual bool sharing() = 0;
    virtual void set_muted(bool muted) = 0;
    virtual void leave() = 0;
    virtual void stop_share() = 0;
    // The player's choice to keep the share window above other windows ("always on top").
    virtual bool share_on_top() = 0;
};

class WorldsSlot {
public:
    virtual ~WorldsSlot() = default;
    // A world of the player is open to friends.
    virtual bool world_open() = 0;
};

class DizSlot {
public:
    virtual ~DizSlot() = default;
    // A local DIZ account session runs.
    virtual bool any_active() = 0;
    // Connects the accounts set to start on their own and those named (after an update).
    virtual void autostart(std::vector<std::string> names) = 0;
    // Adds a local DIZ account under a name already trimmed, and saves the account list; a
    // bad or taken name is refused with "DIZ-AD".
    virtual std::expected<void, error::CmdError> add(std::string_view nickname) = 0;
    // Types a line into the console of the account's running session; "DIZ-BAGLI-DEGIL" when
    // the account has no session, or one that is not connected or takes no lines.
    virtual std::expected<void, error::CmdError> send_console_line(std::string_view account,
                                                                    std::string_view line) = 0;
    // Shows or hides the login-script lines in every console; writes the settings file only
    // when the value changes. The error is the failed write's text.
    virtual std::expected<void, std::string> save_show_script_commands(bool show) = 0;
};

class OverlaySlot {
public:
    virtual ~OverlaySlot() = default;
};

// The cloud DIZ live view: what the page watches of each cloud account.
class CloudDizSlot {
public:
    virtual ~CloudDizSlot() = default;
    enum class Watch : std::uint8_t { Movement, Inventory };
    // Withdraws one watch of the account; an account without it is left as it is.
    virtual void unwatch(std::string_view account, Watch watch) = 0;
};

// One server entry of the content index's launcher configuration, in index order.
struct ContentServer {
    std::string name;
    std::string address;  // a host, or a host and its port
    std::optional<std::uint16_t> port;
    bool featured = false;
};

// What cleaning the content cache removed from its `docs`, `media` and `overlay` folders.
struct ContentCacheTrim {
    std::uint64_t docs = 0;
    std::uint64_t media = 0;
    std::uint64_t overlay = 0;
};

class ContentSlot {
public:
    virtual ~ContentSlot() = default;
    // The server list of the cached, verified content index; empty without one. Never reaches
    // the network.
    virtual std::vector<ContentServer> cached_servers() { return {}; }
    // The Minecraft version the cached, verified content index's launcher configuration
    // recommends; none without one. Never reaches the network.
    virtual std::optional<std::string> cached_recommended_version() { return std::nullopt; }
    // Applies the verified content index from the local cache, when there is one.
    virtual void apply_cached_index() = 0;
    // Starts a check of the signed content as a task; `done` runs when it has ended, on any
    // thread. Its outcome reaches the page as the content events.
    virtual void start_check(std::function<void()> done) = 0;
    // Waits for the client's cache lock, loads the verified cache and removes the cached files
    // that nothing in it refers to any more. None without a usable cache; the text of the
    // first error when a folder could not be pruned. Blocking.
    virtual std::optional<std::expected<ContentCacheTrim, std::string>> trim_cache() { return std::nullopt; }
};

// What a running game shares with its supervision.
struct GameHandle {
    // The game's process number; 0 until the process has started.
    std::atomic<std::uint32_t> pid{0};
    // The game's window has been on screen; a cancelled launch no longer closes it.
    std::atomic<bool> window_shown{false};
    // When the window showed, in milliseconds since the epoch; 0 while not known.
    std::atomic<std::int64_t> window_shown_ms{0};
    // Fired, the supervision ends the game at once.
    commands::CancelToken end;
};

class JavaSlot {
public:
    virtual ~JavaSlot() = default;
    // A Java runtime job (install, update, removal) is under way; background work waits.
    virtual bool job_running() = 0;
    // No game runs any more: the runtime update worker looks again.
    virtual void wake_updates() = 0;
};

// A game the launcher started or adopted.
struct RunningGame {
    std::string instance_id;
    // The game's number: the page names the game by it.
    std::uint64_t number = 0;
    std::shared_ptr<GameHandle> handle = std::make_shared<GameHandle>();
    std::filesystem::path game_dir{};
    std::chrono::steady_clock::time_point started{};
    bool ended = false;
    bool shares_folder = false;
    // The name of the account the game plays with; none for a game an older launcher left.
    std::optional<std::string> account_name{};
    // The id of that account; none for a game an older launcher left.
    std::optional<std::string> account_id{};
    // When the game started, in milliseconds since the epoch.
    std::int64_t started_ms = 0;
    // Left running by an earlier start of the launcher and followed again by this one.
    bool adopted = false;
    // The name of the captured log the game writes in the data folder's `logs`; empty when none.
    std::string log_file_name{};
};

struct PreparingLaunch {
    commands::CancelToken cancel;
    std::string launch_id;
};

// Switches kept process-wide from small settings files.
struct Switches {
    std::atomic<bool> fast_packs_enabled{true};
    std::atomic<bool> fast_packs_flag{false};
    std::atomic<bool> ias_sync_enabled{true};
    std::atomic<bool> ias_sync_flag{false};
    std::atomic<bool> overlay_mod_wanted{true};
};
Switches& switches();

// {"enabled": bool, "flag": bool} (or [enabled, flag]); missing keys give (on, off), and so
// does a missing, unreadable or damaged file.
std::pair<bool, bool> read_switch_file(const std::filesystem::path& path);

// ---- Keyring probe ----------------------------------------------------------------------
// A SecretStore over keyring entries (the account session layout of zr_auth::secrets).
std::unique_ptr<SecretStore> keychain_store(std::shared_ptr<zr_keyring::Backend> backend);
// The account manager's view of a state's secret store.
std::shared_ptr<zr_auth::secrets::SecretStore> library_secrets(std::shared_ptr<SecretStore> store);
// The desktop keyring's store under `service` when the process-wide probe could store, read
// back and clear an entry there; null otherwise, so that secrets stay in this session only.
// Blocks for the probe (bounded by its time limit) the first time.
std::unique_ptr<SecretStore> desktop_keychain_store(std::string service);

// The secret store when the keyring is chosen after the state exists (start-up probes it off
// the window's path): each call waits until the choice is made, then goes to the keyring
// store, or to a store of this session when there is no usable keyring. A choice that never
// comes within `wait_limit` counts as no keyring, so no caller waits for ever.
class ChosenStore final : public SecretStore {
public:
    explicit ChosenStore(std::chrono::milliseconds wait_limit) : wait_limit_(wait_limit) {}
    // The first choice counts; a null store means session only, with one warning logged
    // before any waiting call goes on. True when this call made the choice.
    bool choose(std::unique_ptr<SecretStore> keychain);
    // None until the choice is made.
    std::optional<bool> session_only() const;

    std::expected<std::optional<AccountSecrets>, std::string> load(const zr_auth::model::Uuid& account) override;
    std::expected<void, std::string> save(const zr_auth::model::Uuid& account, const AccountSecrets& secrets) override;
    std::expected<void, std::string> remove(const zr_auth::model::Uuid& account) override;

private:
    SecretStore& chosen();

    std::chrono::milliseconds wait_limit_;
    mutable std::mutex mutex_;
    std::condition_variable chosen_changed_;
    std::unique_ptr<SecretStore> store_;
    bool session_only_ = true;
};
// ---------------------------------------------------------------------------------------

// When the state's secret store is chosen.
enum class SecretChoice {
    AtCreate,  // by Options::keychain_store, inside AppState::create
    Later,     // by AppState::choose_secret_store, once the keyring probe has answered
};

struct Options {
    std::string version;
    // Opens the keychain store when the desktop keyring works; empty or a null store
    // (no keyring) keeps secrets for this session only.
    std::function<std::unique_ptr<SecretStore>()> keychain_store;
    // Told whenever a job of either job table starts or ends: what holds the cleanup back
    // has changed (the page's cleanup status follows it).
    std::function<void()> on_jobs_changed{};
    SecretChoice secret_choice = SecretChoice::AtCreate;
    // The sign-in and profile services' settings; none takes the public services (tests point
    // them at loopback stand-ins).
    std::shared_ptr<const zr_auth::model::AuthConfig> auth_config{};
    // The community's social server; no address keeps the social features signed out.
    zr_social::service::SocialSettings social{};
};

class AppState {
public:
    // Builds the state for the data folder: creates it (0700 when new), loads the saved
    // accounts, picks the secret store, reads the small settings files and prepares the
    // game-file layout. Fails when the data folder or the layout cannot be made, or when the
    // accounts file exists but cannot be read.
    static std::expected<std::shared_ptr<AppState>, std::string> create(std::filesystem::path data_dir, Options options);

    const std::filesystem::path& data_dir() const { return data_dir_; }
    const std::string& version() const { return version_; }
    std::string user_agent() const;
    // The main HTTP client: the launcher's user agent, 10 s to connect, 30 s of silence at
    // most while reading, up to 10 redirects and 3 attempts per request.
    const std::shared_ptr<const zr_net::client::HttpClient>& http() const { return http_; }
    // True until a keyring store is chosen.
    bool secrets_session_only() const;
    SecretStore& secrets() { return *secrets_; }
    // With SecretChoice::Later: the keyring store, or null for session-only secrets. Only the
    // first choice counts.
    void choose_secret_store(std::unique_ptr<SecretStore> keychain);
    // A copy of the saved accounts as they are now.
    zr_auth::store::AccountsFile saved_accounts() const;
    // The account manager over accounts.json, the sign-in settings and the state's secrets.
    const std::shared_ptr<zr_auth::AuthManager>& auth() const { return auth_; }

    // The social server's session and the community skin service on it.
    std::shared_ptr<zr_social::service::SocialService> social_service;
    std::shared_ptr<zr_social::minecraft::ZorvantaSkins> zorvanta_skins;

    // The client of the maker's signed content: the mirrors and signing keys of the launcher's
    // settings, the cache in the data folder's cache/content. Tests point it at a stand-in
    // before their first call.
    std::shared_ptr<zr_content::client::ContentClient> content_client;

    // Service slots.
    std::shared_ptr<SocialSlot> social;
    std::shared_ptr<VoiceSlot> voice;
    std::shared_ptr<WorldsSlot> worlds;
    std::shared_ptr<DizSlot> diz;
    std::shared_ptr<OverlaySlot> overlay;
    std::shared_ptr<CloudDizSlot> cloud_diz;
    std::shared_ptr<ContentSlot> content;
    std::shared_ptr<JavaSlot> java;

    // Small records, each behind its own lock; take `preparing_launch` before
    // `running_games` when both are needed.
    std::mutex running_games_mutex;
    std::vector<RunningGame> running_games;
    std::mutex play_sessions_mutex;
    std::unordered_map<std::string, std::int64_t> play_sessions;
    std::mutex preparing_launch_mutex;
    std::optional<PreparingLaunch> preparing_launch;
    std::mutex login_cancel_mutex;
    std::optional<commands::CancelToken> login_cancel;
    std::atomic<bool> content_check_running{false};

    // The troubleshooter's memory of each instance's last crash.
    std::shared_ptr<commands::troubleshoot::Crashes> crashes;

    // The per-instance job tables.
    std::shared_ptr<commands::JobTable> library_jobs;
    std::shared_ptr<commands::JobTable> content_jobs;

private:
    AppState() = default;

    std::filesystem::path data_dir_;
    std::string version_;
    bool secrets_session_only_ = true;
    std::shared_ptr<SecretStore> secrets_;  // shared with the account manager
    ChosenStore* chosen_secrets_ = nullptr;  // secrets_ itself, with SecretChoice::Later
    std::shared_ptr<const zr_net::client::HttpClient> http_;
    std::shared_ptr<zr_auth::store::AccountStore> accounts_;
    std::shared_ptr<zr_auth::AuthManager> auth_;
};

// The skin service's change listener: the change as the event "zorvanta-skin-changed" to every
// window.
void emit_zorvanta_skin_changed(const zr_social::minecraft::view::ZorvantaSkinChange& change);

// Creates the data folder with its parents; a folder made here gets mode 0700 (it holds
// account names and paths). An existing folder is left as it is.
std::expected<void, std::error_code> create_data_folder(const std::filesystem::path& data_dir);

}  // namespace zorvanta_launcher_lib::state

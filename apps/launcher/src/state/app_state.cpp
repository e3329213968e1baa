#include "state/app_state.hpp"
#include "overlay/switches.hpp"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

#include "commands/library/jobs.hpp"
#include "commands/modrinth/jobs.hpp"
#include "commands/troubleshoot/crashes.hpp"
#include "context/settings.hpp"
#include "zr_auth/history.hpp"
#include "zr_auth/manager.hpp"
#include "zr_auth/mojang_lookup.hpp"
#include "zr_auth/secrets.hpp"
#include "zr_content/client/client.hpp"
#include "zr_keyring/keyring.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/paths.hpp"
#include "zr_net/client.hpp"
#include "zr_rt/clock.hpp"
#include "zr_shell/app.hpp"
#include "zr_social/minecraft/skins.hpp"

namespace zorvanta_launcher_lib::state {
namespace fs = std::filesystem;
namespace {

constexpr const char* target = "zorvanta_launcher_lib::state";
// The maker's web address in the user agent.
constexpr const char* maker_address = "https://zorvanta.gg";

void warn_session_only() { ZR_WARN(target, "OS keychain unavailable; account secrets are kept for this session only"); }

}  // namespace

std::expected<std::optional<AccountSecrets>, std::string> SessionStore::load(const zr_auth::model::Uuid& account) {
    std::lock_guard lock(mutex_);
    auto found = secrets_.find(account);
    if (found == secrets_.end()) return std::optional<AccountSecrets>{};
    return std::optional<AccountSecrets>{found->second};
}

std::expected<void, std::string> SessionStore::save(const zr_auth::model::Uuid& account, const AccountSecrets& secrets) {
    std::lock_guard lock(mutex_);
    secrets_[account] = secrets;
    return {};
}

std::expected<void, std::string> SessionStore::remove(const zr_auth::model::Uuid& account) {
    std::lock_guard lock(mutex_);
    secrets_.erase(account);
    return {};
}

Switches& switches() {
    static Switches values;
    return values;
}

std::pair<bool, bool> read_switch_file(const fs::path& path) {
    std::pair<bool, bool> defaults{true, false};
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return defaults;
    try {
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto document = nlohmann::json::parse(text);
        std::pair<bool, bool> result = defaults;
        if (document.is_array()) {
            if (document.size() != 2 || !document[0].is_boolean() || !document[1].is_boolean()) return defaults;
            return {document[0].get<bool>(), document[1].get<bool>()};
        }
        if (!document.is_object()) return defaults;
        if (auto enabled = document.find("enabled"); enabled != document.end()) {
            if (!enabled->is_boolean()) return defaults;
            result.first = enabled->get<bool>();
        }
        if (auto flag = document.find("flag"); flag != document.end()) {
            if (!flag->is_boolean()) return defaults;
            result.second = flag->get<bool>();
        }
        return result;
    } catch (const std::exception&) {
        return defaults;
    }
}

std::expected<void, std::error_code> create_data_folder(const fs::path& given) {
    // "/x/data/" names the folder "data" too: without this its parent would be "/x/data"
    // itself, made by create_directories with the umask's mode instead of 0700.
    fs::path data_dir = given;
    while (data_dir.has_parent_path() && !data_dir.has_filename() && data_dir != data_dir.root_path())
        data_dir = data_dir.parent_path();
    std::error_code error;
    if (fs::is_directory(data_dir, error)) return {};
    auto parent = data_dir.parent_path();
    if (!parent.empty()) {
        fs::create_directories(parent, error);
        if (error) return std::unexpected(error);
    }
    if (::mkdir(data_dir.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(std::error_code(errno, std::system_category()));
    if (!fs::is_directory(data_dir, error)) return std::unexpected(error ? error : std::make_error_code(std::errc::not_a_directory));
    return {};
}

void emit_zorvanta_skin_changed(const zr_social::minecraft::view::ZorvantaSkinChange& change) {
    // No window yet (or any more): the change is dropped, as the page reads the state again
    // when it opens.
    if (auto app = zr_shell::App::current()) app->emit("zorvanta-skin-changed", zr_social::minecraft::view::to_json_text(change));
}

std::expected<std::shared_ptr<AppState>, std::string> AppState::create(fs::path data_dir, Options options) {
    std::shared_ptr<AppState> state(new AppState());
    state->data_dir_ = std::move(data_dir);
    state->version_ = std::move(options.version);

    if (auto made = create_data_folder(state->data_dir_); !made)
        return std::unexpected(state->data_dir_.string() + ": " + made.error().message());

    zr_net::client::ClientConfig http;
    http.user_agent = state->user_agent();
    http.connect_timeout = std::chrono::seconds(10);
    http.read_timeout = std::chrono::seconds(30);
    http.pool_idle_timeout = std::chrono::seconds(60);
    http.retries = 3;
    auto client = zr_net::client::HttpClient::create(std::move(http), zr_net::client::RedirectPolicy::limited(10));
    if (!client) return std::unexpected(zr_net::error::to_string(client.error()));
    client->retries = 3;
    state->http_ = std::make_shared<const zr_net::client::HttpClient>(std::move(*client));

    if (options.secret_choice == SecretChoice::Later) {
        // Longer than the probe's limit and its grace: the probe always answers first.
        auto chosen = std::make_unique<ChosenStore>(zr_keyring::probe_time_limit + std::chrono::seconds(10));
        state->chosen_secrets_ = chosen.get();
        state->secrets_ = std::move(chosen);
    } else {
        if (options.keychain_store) state->secrets_ = options.keychain_store();
        state->secrets_session_only_ = state->secrets_ == nullptr;
        if (!state->secrets_) {
            warn_session_only();
            state->secrets_ = std::make_unique<SessionStore>();
        }
    }

    // A missing or damaged file gives no accounts; one that exists but cannot be read stops
    // the start, so that a later save never writes an empty list over the player's accounts.
    auto accounts = zr_auth::store::AccountStore::open(state->data_dir_ / "accounts.json");
    if (!accounts) return std::unexpected(zr_auth::to_string(accounts.error()));
    state->accounts_ = std::move(*accounts);
    auto auth_config = options.auth_config ? options.auth_config : std::make_shared<const zr_auth::model::AuthConfig>();
    zr_auth::http::SignInClient sign_in{*state->http_, std::move(auth_config)};
    state->auth_ = std::make_shared<zr_auth::AuthManager>(std::move(sign_in), state->accounts_, library_secrets(state->secrets_),
                                                          zr_rt::system_clock());
    // Skins the accounts wore, kept under skins/ so the page can offer them again.
    state->auth_->attach_skin_history(
        std::make_shared<zr_auth::history::SkinHistory>(state->data_dir_ / "skins", zr_rt::system_clock()));

    state->social_service = std::make_shared<zr_social::service::SocialService>(options.social, state->http_);
    {
        zr_social::minecraft::SkinsSettings skins;
        skins.store_folder = state->data_dir_ / "skins" / "zorvanta";
        skins.versions_folder = state->data_dir_ / "versions";
        skins.on_change = emit_zorvanta_skin_changed;
        std::weak_ptr<zr_auth::store::AccountStore> accounts_store = state->accounts_;
        skins.accounts = [accounts_store] {
            std::vector<zr_social::minecraft::LauncherAccount> known;
            if (auto store = accounts_store.lock())
                for (const auto& account : store->list_accounts()) known.push_back({account.id.to_string(), account.username});
            return known;
        };
        auto lookup = std::make_shared<zr_auth::mojang_lookup::MojangLookup>(state->auth_->client().config, *state->http_,
                                                                            zr_rt::system_clock());
        state->zorvanta_skins = std::make_shared<zr_social::minecraft::ZorvantaSkins>(state->social_service, std::move(lookup),
                                                                                      std::move(skins), zr_rt::system_clock());
    }

    auto [fast_enabled, fast_flag] = read_switch_file(state->data_dir_ / "fast-packs.json");
    switches().fast_packs_enabled = fast_enabled;
    switches().fast_packs_flag = fast_flag;
    overlay::load_overlay_config(state->data_dir_);
    auto [ias_enabled, ias_flag] = read_switch_file(state->data_dir_ / "ias-sync.json");
    switches().ias_sync_enabled = ias_enabled;
    switches().ias_sync_flag = ias_flag;

    if (auto layout = zr_mc::paths::ensure_layout(state->data_dir_); !layout) return std::unexpected(zr_mc::to_string(layout.error()));

    state->library_jobs = std::make_shared<commands::library::LibraryJobs>(options.on_jobs_changed);
    state->crashes = std::make_shared<commands::troubleshoot::Crashes>(state->data_dir_);
    state->content_jobs = std::make_shared<commands::modrinth::ContentJobs>(options.on_jobs_changed);

    auto service = context::content_service();
    zr_content::client::ClientSettings content;
    content.mirrors = std::move(service.mirrors);
    content.cache_folder = state->data_dir_ / "cache" / "content";
    content.keys = zr_content::signing::trusted_keys(service.signing_keys);
    auto content_client = zr_content::client::ContentClient::create(std::move(content), state->http_);
    if (!content_client) return std::unexpected(zr_content::to_string(content_client.error()));
    state->content_client = std::move(*content_client);
    return state;
}

// ---- Keyring probe ----------------------------------------------------------------------
namespace {

zr_auth::secrets::AccountSecrets to_library(const AccountSecrets& secrets) {
    zr_auth::secrets::AccountSecrets stored;
    if (!secrets.refresh_token.empty()) stored.refresh_token = secrets.refresh_token;
    stored.access_token = secrets.access_token;
    stored.expires_at = zr_auth::model::Time(std::chrono::milliseconds(secrets.expires_at_ms));
    if (!secrets.xbox_user_id.empty()) stored.xuid = secrets.xbox_user_id;
    return stored;
}

AccountSecrets from_library(const zr_auth::secrets::AccountSecrets& stored) {
    AccountSecrets secrets;
    secrets.refresh_token = stored.refresh_token.value_or("");
    secrets.access_token = stored.access_token;
    secrets.expires_at_ms = std::chrono::duration_cast<std::chrono::milliseconds>(stored.expires_at.time_since_epoch()).count();
    secrets.xbox_user_id = stored.xuid.value_or("");
    return secrets;
}

// The account manager's view of the state's secrets, whichever store was chosen.
class ManagerSecrets final : public zr_auth::secrets::SecretStore {
public:
    explicit ManagerSecrets(std::shared_ptr<state::SecretStore> store) : store_(std::move(store)) {}

    std::expected<std::optional<zr_auth::secrets::AccountSecrets>, zr_auth::AuthError> load(const zr_auth::model::Uuid& account) override {
        auto loaded = store_->load(account);
        if (!loaded) return std::unexpected(zr_auth::AuthError::keychain("load", loaded.error(), false));
        if (!*loaded) return std::optional<zr_auth::secrets::AccountSecrets>{};
        return std::optional<zr_auth::secrets::AccountSecrets>{to_library(**loaded)};
    }
    std::expected<void, zr_auth::AuthError> save(const zr_auth::model::Uuid& account,
                                                 const zr_auth::secrets::AccountSecrets& secrets) override {
        if (auto saved = store_->save(account, from_library(secrets)); !saved)
            return std::unexpected(zr_auth::AuthError::keychain("save", saved.error(), false));
        return {};
    }
    std::expected<void, zr_auth::AuthError> remove(const zr_auth::model::Uuid& account) override {
        if (auto removed = store_->remove(account); !removed)
            return std::unexpected(zr_auth::AuthError::keychain("delete", removed.error(), false));
        return {};
    }

private:
    std::shared_ptr<state::SecretStore> store_;
};

// The state's secrets over the account session layout of the keyring.
class KeychainStore final : public SecretStore {
public:
    explicit KeychainStore(std::shared_ptr<zr_keyring::Backend> backend) : store_(std::move(backend)) {}

    std::expected<std::optional<AccountSecrets>, std::string> load(const zr_auth::model::Uuid& account) override {
        auto loaded = store_.load(account);
        if (!loaded) return std::unexpected(zr_auth::to_string(loaded.error()));
        if (!*loaded) return std::optional<AccountSecrets>{};
        return std::optional<AccountSecrets>{from_library(**loaded)};
    }

    std::expected<void, std::string> save(const zr_auth::model::Uuid& account, const AccountSecrets& secrets) override {
        if (auto saved = store_.save(account, to_library(secrets)); !saved) return std::unexpected(zr_auth::to_string(saved.error()));
        return {};
    }

    std::expected<void, std::string> remove(const zr_auth::model::Uuid& account) override {
        if (auto removed = store_.remove(account); !removed) return std::unexpected(zr_auth::to_string(removed.error()));
        return {};
    }

private:
    zr_auth::secrets::KeyringSecrets store_;
};

}  // namespace

std::shared_ptr<zr_auth::secrets::SecretStore> library_secrets(std::shared_ptr<SecretStore> store) {
    return std::make_shared<ManagerSecrets>(std::move(store));
}

std::unique_ptr<SecretStore> keychain_store(std::shared_ptr<zr_keyring::Backend> backend) {
    return std::make_unique<KeychainStore>(std::move(backend));
}

std::unique_ptr<SecretStore> desktop_keychain_store(std::string service) {
    const auto& probe = zr_keyring::desktop_keyring();
    if (!probe.available) {
        // The one warning comes from the state that falls back; this says why.
        ZR_DEBUG(target, "desktop keyring unusable", {"reason", probe.reason});
        return nullptr;
    }
    return keychain_store(zr_keyring::desktop_backend(std::move(service)));
}
// ---------------------------------------------------------------------------------------

bool ChosenStore::choose(std::unique_ptr<SecretStore> keychain) {
    {
        std::lock_guard lock(mutex_);
        if (store_) return false;
        session_only_ = keychain == nullptr;
        // Said before any waiting call goes on, so that the warning comes first in the log.
        if (session_only_) warn_session_only();
        store_ = keychain ? std::move(keychain) : std::make_unique<SessionStore>();
    }
    chosen_changed_.notify_all();
    return true;
}

std::optional<bool> ChosenStore::session_only() const {
    std::lock_guard lock(mutex_);
    if (!store_) return std::nullopt;
    return session_only_;
}

SecretStore& ChosenStore::chosen() {
    std::unique_lock lock(mutex_);
    if (!chosen_changed_.wait_for(lock, wait_limit_, [this] { return store_ != nullptr; })) {
        lock.unlock();
        if (choose(nullptr)) ZR_WARN(target, "no keyring choice in time", {"waited_ms", wait_limit_.count()});
        lock.lock();
    }
    return *store_;
}

std::expected<std::optional<AccountSecrets>, std::string> ChosenStore::load(const zr_auth::model::Uuid& account) {
    return chosen().load(account);
}

std::expected<void, std::string> ChosenStore::save(const zr_auth::model::Uuid& account, const AccountSecrets& secrets) {
    return chosen().save(account, secrets);
}

std::expected<void, std::string> ChosenStore::remove(const zr_auth::model::Uuid& account) { return chosen().remove(account); }

bool AppState::secrets_session_only() const {
    if (chosen_secrets_) return chosen_secrets_->session_only().value_or(true);
    return secrets_session_only_;
}

void AppState::choose_secret_store(std::unique_ptr<SecretStore> keychain) {
    if (chosen_secrets_) chosen_secrets_->choose(std::move(keychain));
}

std::string AppState::user_agent() const { return "ZorvantaLauncher/" + version_ + " (+" + maker_address + ")"; }

zr_auth::store::AccountsFile AppState::saved_accounts() const { return accounts_->snapshot(); }

}  // namespace zorvanta_launcher_lib::state

#include <boost/asio/use_awaitable.hpp>

#include <limits>

#include "secret_calls.hpp"
#include "zr_auth/manager.hpp"
#include "zr_auth/microsoft.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/clock.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"

namespace zr_auth {
namespace asio = boost::asio;
using model::Account;
using model::AccountKind;
using model::Uuid;

namespace {

constexpr const char* target = "zr_auth::manager";

model::Time time_of(std::chrono::system_clock::time_point at) { return std::chrono::time_point_cast<std::chrono::nanoseconds>(at); }

// The renewal's requests, from the refresh token to the new session and the profile read on
// the way; only a failure before the profile ends it.
asio::awaitable<std::expected<std::pair<secrets::AccountSecrets, std::optional<skins::MinecraftProfile>>, AuthError>>
renew(const http::SignInClient& client, std::string refresh_token, std::shared_ptr<zr_rt::CancelSignal> cancel) {
    using Result = std::pair<secrets::AccountSecrets, std::optional<skins::MinecraftProfile>>;
    auto requesting = microsoft::request_token(client, microsoft::refresh_token_form(*client.config, refresh_token),
                                               AuthStep::MicrosoftRefresh, cancel);
    auto token = co_await std::move(requesting);
    if (!token) co_return std::unexpected(std::move(token.error()));
    auto authenticating = microsoft::authenticate_xbox_user(client, token->access_token, cancel);
    auto user = co_await std::move(authenticating);
    if (!user) co_return std::unexpected(std::move(user.error()));
    auto authorizing = microsoft::authorize_xsts(client, user->token, cancel);
    auto xsts = co_await std::move(authorizing);
    if (!xsts) co_return std::unexpected(std::move(xsts.error()));
    auto logging_in = microsoft::login_with_xbox(client, *xsts, cancel);
    auto login = co_await std::move(logging_in);
    if (!login) co_return std::unexpected(std::move(login.error()));
    auto reading = microsoft::fetch_profile(client, login->access_token, cancel);
    auto profile = co_await std::move(reading);

    Result result;
    result.first.refresh_token = token->refresh_token ? token->refresh_token : std::optional<std::string>(refresh_token);
    result.first.access_token = login->access_token;
    result.first.expires_at = login->expires_at;
    result.first.xuid = xsts->xid ? xsts->xid : user->xid ? user->xid : microsoft::xuid_from_token(login->access_token);
    if (!profile) {
        if (profile.error().kind == AuthErrorKind::Cancelled) co_return std::unexpected(std::move(profile.error()));
        ZR_DEBUG("zr_auth::microsoft", "profile update after refresh skipped", {"code", support_code(profile.error())});
    } else if (*profile) {
        result.second = std::move(**profile);
    }
    co_return result;
}

}  // namespace

bool needs_refresh(const secrets::AccountSecrets& secrets, std::chrono::seconds margin, model::Time now) {
    const auto limit = model::Time::max() - now;
    if (margin > std::chrono::duration_cast<std::chrono::seconds>(limit)) return true;
    return now + margin >= secrets.expires_at;
}

void apply_profile(Account& account, const skins::MinecraftProfile& profile) {
    account.username = profile.name;
    account.uuid = profile.id;
    account.skin.reset();
    for (const auto& skin : profile.skins)
        if (skin.active) {
            account.skin = model::Skin{skin.url, skin.variant, skin.alias};
            break;
        }
    account.capes = profile.capes;
}

std::expected<LaunchSession, AuthError> build_launch_session(const Account& account,
                                                             const std::optional<secrets::AccountSecrets>& secrets,
                                                             std::string_view client_id) {
    LaunchSession session;
    session.username = account.username;
    session.uuid = account.uuid;
    session.kind = account.kind;
    if (account.kind == AccountKind::Offline) {
        session.access_token = "0";
        return session;
    }
    if (!secrets) return std::unexpected(AuthError::about_account(AuthErrorKind::MissingSecrets, account.id.to_string()));
    session.access_token = secrets->access_token;
    session.xuid = secrets->xuid;
    session.client_id = std::string(client_id);
    return session;
}

asio::awaitable<std::expected<secrets::AccountSecrets, AuthError>> AuthManager::refresh_session(
    Uuid id, std::shared_ptr<zr_rt::CancelSignal> cancel) {
    using Result = std::expected<secrets::AccountSecrets, AuthError>;
    if (auto account = store_->microsoft_account(id); !account) co_return std::unexpected(std::move(account.error()));

    Result result = std::unexpected(AuthError::cancelled());
    {
        auto lock = account_lock(id);
        auto waiting = lock->acquire(cancel);
        auto held = co_await std::move(waiting);
        if (!held) co_return std::unexpected(std::move(held.error()));  // cancelled: the flag stays

        auto loading = secrets::load_secrets(secrets_, id);
        auto loaded = co_await std::move(loading);
        if (!loaded)
            result = std::unexpected(std::move(loaded.error()));
        else if (!*loaded)
            result = std::unexpected(AuthError::about_account(AuthErrorKind::MissingSecrets, id.to_string()));
        else if (!needs_refresh(**loaded, client_.config->refresh_margin, time_of(clock_.now())))
            result = std::move(**loaded);
        else if (!(*loaded)->refresh_token || (*loaded)->refresh_token->empty())
            result = std::unexpected(AuthError::plain(AuthErrorKind::NoRefreshToken));
        else {
            ZR_INFO(target, "refreshing the Minecraft session", {"account", id.to_string()});
            auto renewing = renew(client_, *(*loaded)->refresh_token, cancel);
            auto renewed = co_await std::move(renewing);
            if (!renewed) {
                ZR_WARN(target, "session refresh failed", {"account", id.to_string()}, {"code", support_code(renewed.error())},
                        {"class", std::string(to_string(failure_class(renewed.error())))});
                result = std::unexpected(std::move(renewed.error()));
            } else {
                auto session = renewed->first;
                auto saving = secrets::save_secrets(secrets_, id, session);
                auto saved = co_await std::move(saving);
                if (!saved)
                    ZR_WARN(target, "the refreshed session was not saved; the stored one stays", {"account", id.to_string()},
                            {"code", support_code(saved.error())});
                if (renewed->second)
                    if (auto updated = update_profile(id, *renewed->second); !updated)
                        ZR_WARN(target, "profile update not saved", {"account", id.to_string()}, {"code", support_code(updated.error())});
                result = std::move(session);
            }
        }
    }  // the account's lock goes before the flag is written
    if (result)
        set_needs_relogin(id, false);
    else if (failure_class(result.error()) == FailureClass::NeedsRelogin)
        set_needs_relogin(id, true);
    co_return result;
}

std::expected<Account, AuthError> AuthManager::update_profile(const Uuid& id, const skins::MinecraftProfile& profile,
                                                              history::HistorySource source) {
    Account result;
    auto changed = store_->change([&](store::AccountsFile& file) -> std::expected<void, AuthError> {
        for (auto& account : file.accounts)
            if (account.id == id) {
                apply_profile(account, profile);
                result = account;
                return {};
            }
        return std::unexpected(AuthError::about_account(AuthErrorKind::AccountNotFound, id.to_string()));
    });
    if (!changed) return std::unexpected(std::move(changed.error()));
    mark_profile_read(id);
    record_worn_skin(*this, result, source);
    return result;
}

asio::awaitable<std::expected<Account, AuthError>> AuthManager::fresh_profile(Uuid id, std::shared_ptr<zr_rt::CancelSignal> cancel) {
    auto refreshing = refresh_session(id, cancel);
    auto session = co_await std::move(refreshing);
    if (!session) co_return std::unexpected(std::move(session.error()));
    auto reading = microsoft::require_profile(client_, session->access_token, cancel);
    auto profile = co_await std::move(reading);
    if (!profile) co_return std::unexpected(std::move(profile.error()));
    co_return update_profile(id, *profile);
}

asio::awaitable<std::expected<LaunchSession, AuthError>> AuthManager::launch_session(Uuid id) {
    auto account = store_->find_account(id);
    if (!account) co_return std::unexpected(AuthError::about_account(AuthErrorKind::AccountNotFound, id.to_string()));
    std::optional<secrets::AccountSecrets> stored;
    if (account->kind == AccountKind::Microsoft) {
        auto loading = secrets::load_secrets(secrets_, id);
        auto loaded = co_await std::move(loading);
        if (!loaded) co_return std::unexpected(std::move(loaded.error()));
        stored = std::move(*loaded);
    }
    auto session = build_launch_session(*account, stored, client_.config->client_id);
    if (session) touch_last_used(id);
    co_return session;
}

asio::awaitable<std::expected<model::SessionCheck, AuthError>> AuthManager::check_session(Uuid id,
                                                                                          std::shared_ptr<zr_rt::CancelSignal> cancel) {
    if (auto account = store_->microsoft_account(id); !account) co_return std::unexpected(std::move(account.error()));
    auto refreshing = refresh_session(id, cancel);
    auto session = co_await std::move(refreshing);
    if (session) co_return model::SessionCheck::Valid;
    if (session.error().kind == AuthErrorKind::Cancelled) co_return std::unexpected(std::move(session.error()));
    if (failure_class(session.error()) == FailureClass::NeedsRelogin) co_return model::SessionCheck::Expired;
    ZR_DEBUG(target, "session not checked", {"account", id.to_string()}, {"code", support_code(session.error())});
    co_return model::SessionCheck::Unknown;
}

void AuthManager::mark_profile_read(const Uuid& id) {
    std::lock_guard lock(stamps_mutex_);
    profile_stamps_[id] = clock_.steady_now();
}

bool AuthManager::profile_read_due(const Uuid& id) {
    const auto now = clock_.steady_now();
    std::lock_guard lock(stamps_mutex_);
    auto found = profile_stamps_.find(id);
    if (found != profile_stamps_.end() &&
        (found->second > now || std::chrono::duration_cast<std::chrono::seconds>(now - found->second) < profile_read_window))
        return false;
    profile_stamps_[id] = now;
    return true;
}

}  // namespace zr_auth

// The profile re-read that follows a working session check, so that a skin or name changed
// elsewhere reaches the account list.
#include "secret_calls.hpp"
#include "zr_auth/manager.hpp"
#include "zr_auth/microsoft.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/clock.hpp"

namespace zr_auth {

namespace asio = boost::asio;

namespace {

constexpr const char* target = "zr_auth::manager";

void not_reread(const model::Uuid& id, const AuthError& error) {
    ZR_DEBUG(target, "profile not re-read", {"account", id.to_string()}, {"code", support_code(error)});
}

}  // namespace

asio::awaitable<void> AuthManager::reread_profile(model::Uuid id, std::shared_ptr<zr_rt::CancelSignal> cancel) {
    if (auto account = store_->microsoft_account(id); !account) {
        not_reread(id, account.error());
        co_return;
    }
    if (!profile_read_due(id)) co_return;
    auto loading = secrets::load_secrets(secrets_, id);
    auto loaded = co_await std::move(loading);
    if (!loaded) {
        not_reread(id, loaded.error());
        co_return;
    }
    if (!*loaded) co_return;
    // A token this close to its end is renewed by the next launch, which reads the profile too.
    if (needs_refresh(**loaded, client_.config->refresh_margin, std::chrono::time_point_cast<std::chrono::nanoseconds>(clock_.now())))
        co_return;
    auto reading = microsoft::require_profile(client_, (*loaded)->access_token, std::move(cancel));
    auto profile = co_await std::move(reading);
    if (!profile) {
        not_reread(id, profile.error());
        co_return;
    }
    if (auto updated = update_profile(id, *profile); !updated) not_reread(id, updated.error());
}

}  // namespace zr_auth

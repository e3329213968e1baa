// Saving a finished browser sign-in: the one place where a signed-in profile becomes a saved
// account with its secrets.
#include "secret_calls.hpp"
#include "zr_auth/manager.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/clock.hpp"

namespace zr_auth {

namespace asio = boost::asio;

namespace {
constexpr const char* target = "zr_auth::manager";
}

asio::awaitable<std::expected<std::pair<model::Account, bool>, AuthError>> AuthManager::save_signed_in(
    skins::MinecraftProfile profile, secrets::AccountSecrets session, bool activate) {
    using Result = std::expected<std::pair<model::Account, bool>, AuthError>;
    auto waiting = operation_lock_->acquire(nullptr);
    auto operation = co_await std::move(waiting);
    if (!operation) co_return std::unexpected(std::move(operation.error()));

    auto saved = store_->find_by_kind_and_uuid(model::AccountKind::Microsoft, profile.id);
    const bool created = !saved;
    model::Account account;
    if (saved) {
        account = *saved;
    } else {
        account.id = store::random_uuid();
        account.kind = model::AccountKind::Microsoft;
        account.username = profile.name;
        account.added_at = std::chrono::time_point_cast<std::chrono::nanoseconds>(clock_.now());
    }
    apply_profile(account, profile);
    account.needs_relogin = false;

    // The secrets go first: a list entry without its session would only ask for a new sign-in.
    auto saving = secrets::save_secrets(secrets_, account.id, std::move(session));
    if (auto stored = co_await std::move(saving); !stored) co_return std::unexpected(std::move(stored.error()));

    std::expected<void, AuthError> listed = store_->upsert_account(account);
    if (listed) {
        if (activate || !store_->active_account_id()) listed = store_->set_active_account(account.id);
    }
    if (!listed) {
        if (created) {
            auto deleting = secrets::delete_secrets(secrets_, account.id);
            (void)co_await std::move(deleting);  // the failure being answered is the list's
        }
        co_return std::unexpected(std::move(listed.error()));
    }
    ZR_INFO(target, "Microsoft account saved", {"account", account.id.to_string()}, {"created", created});
    mark_profile_read(account.id);
    if (auto now = store_->find_account(account.id)) account = *now;
    co_return Result{std::pair{std::move(account), created}};
}

}  // namespace zr_auth

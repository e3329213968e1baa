#include "zr_auth/manager.hpp"

#include "secret_calls.hpp"

#include <boost/asio/use_awaitable.hpp>

#include <algorithm>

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

}  // namespace

// ---- Secret store calls -------------------------------------------------------------------

namespace secrets {

// The calls are named before they are awaited: g++ 12 destroys a capturing lambda written
// inside co_await twice.
asio::awaitable<std::expected<std::optional<AccountSecrets>, AuthError>> load_secrets(std::shared_ptr<SecretStore> store, Uuid id) {
    auto call = [store, id] { return store->load(id); };
    auto loading = zr_rt::spawn_blocking(std::move(call));
    co_return co_await std::move(loading);
}

asio::awaitable<std::expected<void, AuthError>> save_secrets(std::shared_ptr<SecretStore> store, Uuid id, AccountSecrets secrets) {
    auto call = [store, id, secrets = std::move(secrets)] { return store->save(id, secrets); };
    auto saving = zr_rt::spawn_blocking(std::move(call));
    co_return co_await std::move(saving);
}

asio::awaitable<std::expected<void, AuthError>> delete_secrets(std::shared_ptr<SecretStore> store, Uuid id) {
    auto call = [store, id] { return store->remove(id); };
    auto deleting = zr_rt::spawn_blocking(std::move(call));
    co_return co_await std::move(deleting);
}

}  // namespace secrets

// ---- AsyncLock ----------------------------------------------------------------------------

struct AsyncLock::Waiter {
    zr_rt::detail::Event granted;
    bool handed = false;  // under the lock's mutex: the permit is this waiter's
};

AsyncLock::Guard& AsyncLock::Guard::operator=(Guard&& other) noexcept {
    if (this != &other) {
        release();
        lock_ = std::move(other.lock_);
    }
    return *this;
}

AsyncLock::Guard::~Guard() { release(); }

void AsyncLock::Guard::release() {
    if (auto lock = std::move(lock_)) lock->release();
}

std::optional<AsyncLock::Guard> AsyncLock::try_acquire() {
    std::lock_guard lock(mutex_);
    if (held_) return std::nullopt;
    held_ = true;
    return Guard(shared_from_this());
}

void AsyncLock::release() {
    std::shared_ptr<Waiter> next;
    {
        std::lock_guard lock(mutex_);
        if (waiters_.empty()) {
            held_ = false;
            return;
        }
        next = std::move(waiters_.front());
        waiters_.pop_front();
        next->handed = true;
    }
    next->granted.set();  // outside the mutex: the waiter may run at once
}

asio::awaitable<std::expected<AsyncLock::Guard, AuthError>> AsyncLock::acquire(std::shared_ptr<zr_rt::CancelSignal> cancel) {
    auto waiter = std::make_shared<Waiter>();
    {
        std::lock_guard lock(mutex_);
        if (!held_) {
            held_ = true;
            co_return Guard(shared_from_this());
        }
        waiters_.push_back(waiter);
    }
    if (!cancel) {
        auto granted = waiter->granted.wait();
        co_await std::move(granted);
        co_return Guard(shared_from_this());
    }
    auto granted = waiter->granted.wait();
    auto cancelled = cancel->wait();
    auto racing = zr_rt::detail::race(std::move(granted), std::move(cancelled));
    const auto first = co_await std::move(racing);
    bool handed = false;
    {
        std::lock_guard lock(mutex_);
        handed = waiter->handed;
        if (!handed) waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), waiter), waiters_.end());
    }
    if (first == 0) co_return Guard(shared_from_this());
    if (handed) release();  // handed over just as the signal came first: pass it on
    co_return std::unexpected(AuthError::cancelled());
}

// ---- The manager ------------------------------------------------------------------------

AuthManager::AuthManager(http::SignInClient client, std::shared_ptr<store::AccountStore> store,
                         std::shared_ptr<secrets::SecretStore> secrets, const zr_rt::Clock& clock)
    : client_(std::move(client)), store_(std::move(store)), secrets_(std::move(secrets)), clock_(clock) {}

std::shared_ptr<AsyncLock> AuthManager::account_lock(const Uuid& id) {
    std::lock_guard lock(locks_mutex_);
    auto& slot = account_locks_[id];
    if (!slot) slot = std::make_shared<AsyncLock>();
    return slot;
}

namespace {

// A checked, trimmed player name, or InvalidOfflineName.
std::expected<std::string, AuthError> checked_name(std::string_view given) {
    auto name = store::trim_name(given);
    if (auto problem = store::player_name_problem(name)) return std::unexpected(AuthError::invalid_name(*problem));
    return name;
}

}  // namespace

asio::awaitable<std::expected<Account, AuthError>> AuthManager::add_offline_account(std::string given) {
    auto waiting = operation_lock_->acquire(nullptr);
    auto operation = co_await std::move(waiting);
    auto name = checked_name(given);
    if (!name) co_return std::unexpected(std::move(name.error()));
    if (auto same = store_->find_offline_by_name(*name); same && same->username != *name)
        co_return std::unexpected(AuthError::invalid_name(NameProblem::Taken));
    co_return store_->add_or_find_offline(*name);
}

asio::awaitable<std::expected<std::vector<Account>, AuthError>> AuthManager::add_offline_accounts(std::vector<std::string> given) {
    auto waiting = operation_lock_->acquire(nullptr);
    auto operation = co_await std::move(waiting);
    std::vector<std::string> names;
    for (const auto& name : given)
        if (auto checked = checked_name(name)) names.push_back(std::move(*checked));
    if (names.empty()) co_return std::vector<Account>{};
    auto added = store_->add_offline_accounts(names);
    if (added) ZR_INFO(target, "offline accounts added together", {"added", added->size()});
    co_return added;
}

asio::awaitable<std::expected<std::vector<Uuid>, AuthError>> AuthManager::remove_accounts(std::vector<Uuid> ids) {
    auto waiting = operation_lock_->acquire(nullptr);
    auto operation = co_await std::move(waiting);
    auto removed = store_->remove_accounts(ids);
    if (removed) ZR_INFO(target, "offline accounts taken back together", {"removed", removed->size()});
    co_return removed;
}

asio::awaitable<std::expected<Account, AuthError>> AuthManager::rename_offline_account(Uuid id, std::string given) {
    auto waiting = operation_lock_->acquire(nullptr);
    auto operation = co_await std::move(waiting);
    auto name = checked_name(given);
    if (!name) co_return std::unexpected(std::move(name.error()));
    auto account = store_->find_account(id);
    if (!account) co_return std::unexpected(AuthError::about_account(AuthErrorKind::AccountNotFound, id.to_string()));
    if (account->kind == AccountKind::Microsoft)
        co_return std::unexpected(error_with_detail(AuthStep::Offline, "only offline accounts can be renamed"));
    if (account->username == *name) co_return *account;
    if (auto other = store_->find_offline_by_name(*name); other && other->id != id)
        co_return std::unexpected(AuthError::invalid_name(NameProblem::Taken));
    auto renamed = store_->rename_offline(id, *name);
    if (renamed) ZR_INFO(target, "offline account renamed", {"account", id.to_string()});
    co_return renamed;
}

void AuthManager::prune_removed() {
    const auto now = clock_.steady_now();
    std::lock_guard lock(removed_mutex_);
    std::erase_if(removed_, [&](const auto& item) {
        return std::chrono::duration_cast<std::chrono::seconds>(now - item.second.removed_at) >= undo_window;
    });
}

bool AuthManager::forget_removed(const Uuid& id) {
    std::lock_guard lock(removed_mutex_);
    return removed_.erase(id) > 0;
}

asio::awaitable<std::expected<void, AuthError>> AuthManager::remove_account(Uuid id) {
    auto waiting = operation_lock_->acquire(nullptr);
    auto operation = co_await std::move(waiting);
    prune_removed();
    auto account = store_->find_account(id);
    if (!account) co_return std::unexpected(AuthError::about_account(AuthErrorKind::AccountNotFound, id.to_string()));
    auto lock = account_lock(id);
    auto waiting_for_account = lock->acquire(nullptr);
    auto held = co_await std::move(waiting_for_account);

    std::optional<secrets::AccountSecrets> kept;
    if (account->kind == AccountKind::Microsoft) {
        auto loading = secrets::load_secrets(secrets_, id);
        auto loaded = co_await std::move(loading);
        if (loaded)
            kept = std::move(*loaded);
        else
            ZR_WARN(target, "secrets not kept for undo", {"account", id.to_string()}, {"code", support_code(loaded.error())});
        auto deleting = secrets::delete_secrets(secrets_, id);
        auto deleted = co_await std::move(deleting);
        if (!deleted) co_return std::unexpected(std::move(deleted.error()));
    }
    auto removal = store_->remove_account(id);
    if (!removal || !removal->account) {
        if (kept) {
            auto saving = secrets::save_secrets(secrets_, id, *kept);
            co_await std::move(saving);  // best effort: the removal failed anyway
        }
        if (!removal) co_return std::unexpected(std::move(removal.error()));
        co_return std::unexpected(AuthError::about_account(AuthErrorKind::AccountNotFound, id.to_string()));
    }
    {
        std::lock_guard locks(locks_mutex_);
        account_locks_.erase(id);
    }
    {
        std::lock_guard removed(removed_mutex_);
        removed_.insert_or_assign(id, Removed{{*removal->account, removal->index, removal->was_active}, std::move(kept), clock_.steady_now()});
    }
    ZR_INFO(target, "account removed", {"account", id.to_string()});
    co_return std::expected<void, AuthError>{};
}

asio::awaitable<std::expected<std::pair<Account, bool>, AuthError>> AuthManager::restore_removed(Uuid id) {
    auto waiting = operation_lock_->acquire(nullptr);
    auto operation = co_await std::move(waiting);
    prune_removed();
    std::optional<Removed> taken;
    {
        std::lock_guard lock(removed_mutex_);
        if (auto found = removed_.find(id); found != removed_.end()) {
            taken = std::move(found->second);
            removed_.erase(found);
        }
    }
    if (!taken) co_return std::unexpected(AuthError::about_account(AuthErrorKind::AccountNotFound, id.to_string()));
    auto restored = store_->restore_account(taken->entry);
    if (!restored) {
        taken->removed_at = clock_.steady_now();  // the undo window starts again
        std::lock_guard lock(removed_mutex_);
        removed_.insert_or_assign(id, std::move(*taken));
        co_return std::unexpected(std::move(restored.error()));
    }
    auto [account, inserted] = std::move(*restored);
    if (inserted && account.kind == AccountKind::Microsoft) {
        bool session_back = false;
        if (taken->secrets) {
            auto saving = secrets::save_secrets(secrets_, id, *taken->secrets);
            auto saved = co_await std::move(saving);
            session_back = saved.has_value();
            if (!saved)
                ZR_WARN(target, "session not restored", {"account", id.to_string()}, {"code", support_code(saved.error())});
        }
        if (!session_back) {
            set_needs_relogin(account.id, true);
            if (auto again = store_->find_account(account.id)) account = std::move(*again);
        }
    }
    ZR_INFO(target, "account removal undone", {"account", id.to_string()}, {"inserted", inserted});
    co_return std::pair<Account, bool>{std::move(account), inserted};
}

void AuthManager::touch_last_used(const Uuid& id) {
    if (auto touched = store_->touch_account(id); !touched)
        ZR_WARN(target, "could not record account use", {"account", id.to_string()}, {"code", support_code(touched.error())});
}

void AuthManager::set_needs_relogin(const Uuid& id, bool flag) {
    auto account = store_->find_account(id);
    if (!account || account->needs_relogin == flag) return;
    if (auto marked = store_->set_needs_relogin(id, flag); !marked)
        ZR_WARN(target, "session state not saved", {"account", id.to_string()}, {"code", support_code(marked.error())});
}

}  // namespace zr_auth

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

#include "text.hpp"
#include "zr_auth/store.hpp"

namespace zr_auth::store {
using namespace zr_auth::model;

namespace {

Time now() { return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()); }

AuthError not_found(const Uuid& id) { return AuthError::about_account(AuthErrorKind::AccountNotFound, id.to_string()); }

template <class Accounts>
auto find_in(Accounts& accounts, const Uuid& id) {
    return std::find_if(accounts.begin(), accounts.end(), [&](const Account& account) { return account.id == id; });
}

// Among the accounts left, the one used last (never used counts as older than any use), then
// the one added last; on a tie the earlier in the list.
std::optional<Uuid> choose_active(const std::vector<Account>& accounts) {
    const Account* best = nullptr;
    auto key = [](const Account& account) { return std::make_tuple(account.last_used_at.has_value(), account.last_used_at.value_or(Time{}), account.added_at); };
    for (const auto& account : accounts)
        if (!best || key(account) > key(*best)) best = &account;
    return best ? std::optional<Uuid>(best->id) : std::nullopt;
}

bool valid_avatar(std::string_view value) {
    constexpr std::string_view prefix = "preset:";
    if (!value.starts_with(prefix)) return false;
    const auto slug = value.substr(prefix.size());
    if (slug.empty() || slug.size() > 32) return false;
    return std::all_of(slug.begin(), slug.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

}  // namespace

std::optional<NameProblem> player_name_problem(std::string_view name) {
    if (name.empty()) return NameProblem::Empty;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return NameProblem::InvalidCharacters;
    if (name.size() < 3) return NameProblem::TooShort;
    if (name.size() > 16) return NameProblem::TooLong;
    return std::nullopt;
}

std::string trim_name(std::string_view name) { return detail::trim_white_space(name); }

Uuid offline_uuid(std::string_view name) {
    const std::string text = "OfflinePlayer:" + std::string(name);
    Uuid id;
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), id.bytes.data(), &length, EVP_md5(), nullptr) != 1 || length != id.bytes.size())
        throw std::runtime_error("MD5 is not available");
    id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0f) | 0x30);
    id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3f) | 0x80);
    return id;
}

Uuid random_uuid() {
    Uuid id;
    if (RAND_bytes(id.bytes.data(), static_cast<int>(id.bytes.size())) != 1)
        throw std::runtime_error("the system's random source failed");
    id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0f) | 0x40);
    id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3f) | 0x80);
    return id;
}

Account new_offline_account(std::string name) {
    Account account;
    account.id = random_uuid();
    account.kind = AccountKind::Offline;
    account.uuid = offline_uuid(name);
    account.username = std::move(name);
    account.added_at = now();
    return account;
}

std::expected<std::shared_ptr<AccountStore>, AuthError> AccountStore::open(std::filesystem::path path) {
    auto loaded = load_accounts_file(path);
    if (!loaded) return std::unexpected(std::move(loaded.error()));
    return std::make_shared<AccountStore>(std::move(path), std::move(*loaded));
}

AccountStore::AccountStore(std::filesystem::path path, AccountsFile loaded) : path_(std::move(path)), file_(std::move(loaded)) {}

std::vector<Account> AccountStore::list_accounts() const {
    std::lock_guard lock(mutex_);
    return file_.accounts;
}

AccountsFile AccountStore::snapshot() const {
    std::lock_guard lock(mutex_);
    return file_;
}

std::optional<Account> AccountStore::find_account(const Uuid& id) const {
    std::lock_guard lock(mutex_);
    auto found = find_in(file_.accounts, id);
    return found == file_.accounts.end() ? std::nullopt : std::optional<Account>(*found);
}

std::optional<Account> AccountStore::active_account() const {
    std::lock_guard lock(mutex_);
    if (!file_.active_account_id) return std::nullopt;
    auto found = find_in(file_.accounts, *file_.active_account_id);
    return found == file_.accounts.end() ? std::nullopt : std::optional<Account>(*found);
}

std::optional<Uuid> AccountStore::active_account_id() const {
    std::lock_guard lock(mutex_);
    return file_.active_account_id;
}

std::optional<Account> AccountStore::find_offline_by_name(std::string_view name) const {
    std::lock_guard lock(mutex_);
    for (const auto& account : file_.accounts)
        if (account.kind == AccountKind::Offline && detail::equals_ignoring_ascii_case(account.username, name)) return account;
    return std::nullopt;
}

std::optional<Account> AccountStore::find_by_kind_and_uuid(AccountKind kind, const Uuid& uuid) const {
    std::lock_guard lock(mutex_);
    for (const auto& account : file_.accounts)
        if (account.kind == kind && account.uuid == uuid) return account;
    return std::nullopt;
}

std::expected<Account, AuthError> AccountStore::microsoft_account(const Uuid& id) const {
    auto account = find_account(id);
    if (!account) return std::unexpected(not_found(id));
    if (account->kind != AccountKind::Microsoft)
        return std::unexpected(AuthError::about_account(AuthErrorKind::NotMicrosoftAccount, id.to_string()));
    return *account;
}

std::expected<void, AuthError> AccountStore::change(const std::function<std::expected<void, AuthError>(AccountsFile&)>& change) {
    std::lock_guard lock(mutex_);
    AccountsFile copy = file_;
    if (auto changed = change(copy); !changed) return changed;
    if (auto written = write_accounts_file(path_, copy); !written) return written;
    file_ = std::move(copy);
    return {};
}

std::expected<void, AuthError> AccountStore::set_active_account(std::optional<Uuid> id) {
    return change([&](AccountsFile& file) -> std::expected<void, AuthError> {
        if (id && find_in(file.accounts, *id) == file.accounts.end()) return std::unexpected(not_found(*id));
        file.active_account_id = id;
        return {};
    });
}

std::expected<Account, AuthError> AccountStore::set_pinned(const Uuid& id, bool pinned) {
    auto current = find_account(id);
    if (!current) return std::unexpected(not_found(id));
    if (current->pinned == pinned) return *current;
    Account result;
    auto changed = change([&](AccountsFile& file) -> std::expected<void, AuthError> {
        auto found = find_in(file.accounts, id);
        if (found == file.accounts.end()) return std::unexpected(not_found(id));
        const auto index = static_cast<std::size_t>(found - file.accounts.begin());
        Account account = std::move(*found);
        file.accounts.erase(found);
        account.pinned = pinned;
        std::size_t at = index;
        if (pinned) {
            at = 0;
            for (std::size_t i = file.accounts.size(); i-- > 0;)
                if (file.accounts[i].pinned) {
                    at = i + 1;
                    break;
                }
        }
        result = account;
        file.accounts.insert(file.accounts.begin() + static_cast<std::ptrdiff_t>(std::min(at, file.accounts.size())), std::move(account));
        return {};
    });
    if (!changed) return std::unexpected(std::move(changed.error()));
    return result;
}

std::expected<void, AuthError> AccountStore::reorder_pinned(const std::vector<Uuid>& ids) {
    return change([&](AccountsFile& file) -> std::expected<void, AuthError> {
        std::vector<Account> pinned, unpinned, ordered;
        for (auto& account : file.accounts) (account.pinned ? pinned : unpinned).push_back(std::move(account));
        for (const auto& id : ids) {
            auto found = find_in(pinned, id);
            if (found == pinned.end()) continue;
            ordered.push_back(std::move(*found));
            pinned.erase(found);
        }
        for (auto& account : pinned) ordered.push_back(std::move(account));
        for (auto& account : unpinned) ordered.push_back(std::move(account));
        file.accounts = std::move(ordered);
        return {};
    });
}

std::expected<std::vector<Account>, AuthError> AccountStore::add_offline_accounts(const std::vector<std::string>& names) {
    std::vector<Account> added;
    auto changed = change([&](AccountsFile& file) -> std::expected<void, AuthError> {
        added.clear();
        for (const auto& name : names) {
            const bool taken = std::any_of(file.accounts.begin(), file.accounts.end(), [&](const Account& account) {
                return detail::equals_ignoring_ascii_case(account.username, name);
            });
            if (taken) continue;
            file.accounts.push_back(new_offline_account(name));
            added.push_back(file.accounts.back());
        }
        if (!file.active_account_id && !added.empty()) file.active_account_id = added.front().id;
        return {};
    });
    if (!changed) return std::unexpected(std::move(changed.error()));
    return added;
}

std::expected<Account, AuthError> AccountStore::add_or_find_offline(const std::string& name) {
    Account result;
    auto changed = change([&](AccountsFile& file) -> std::expected<void, AuthError> {
        const auto uuid = offline_uuid(name);
        auto found = std::find_if(file.accounts.begin(), file.accounts.end(),
                                  [&](const Account& account) { return account.kind == AccountKind::Offline && account.uuid == uuid; });
        if (found != file.accounts.end()) {
            found->username = name;
            result = *found;
        } else {
            file.accounts.push_back(new_offline_account(name));
            result = file.accounts.back();
        }
        return {};
    });
    if (!changed) return std::unexpected(std::move(changed.error()));
    if (auto active = set_active_account(result.id); !active) return std::unexpected(std::move(active.error()));
    return result;
}

std::expected<void, AuthError> AccountStore::upsert_account(Account account) {
    return change([&](AccountsFile& file) -> std::expected<void, AuthError> {
        auto found = find_in(file.accounts, account.id);
        if (found != file.accounts.end())
            *found = account;
        else
            file.accounts.push_back(account);
        return {};
    });
}

std::expected<std::vector<Uuid>, AuthError> AccountStore::remove_accounts(const std::vector<Uuid>& ids) {
    std::vector<Uuid> removed;
    auto changed = change([&](AccountsFile& file) -> std::expected<void, AuthError> {
        removed.clear();
        std::vector<Account> kept;
        for (auto& account : file.accounts) {
            const bool listed = std::find(ids.begin(), ids.end(), account.id) != ids.end();
            if (listed && account.kind == AccountKind::Offline)
                removed.push_back(account.id);
            else
                kept.push_back(std::move(account));
        }
        file.accounts = std::move(kept);
        if (file.active_account_id && std::find(removed.begin(), removed.end(), *file.active_account_id) != removed.end())
            file.active_account_id = choose_active(file.accounts);
        return {};
    });
    if (!changed) return std::unexpected(std::move(changed.error()));
    return removed;
}

std::expected<Removal, AuthError> AccountStore::remove_account(const Uuid& id) {
    Removal removal;
    auto changed = change([&](AccountsFile& file) -> std::expected<void, AuthError> {
        removal = {};
        auto found = find_in(file.accounts, id);
        removal.index = static_cast<std::size_t>(found - file.accounts.begin());
        if (found == file.accounts.end()) return {};
        removal.account = std::move(*found);
        file.accounts.erase(found);
        removal.was_active = file.active_account_id == id;
        if (removal.was_active) file.active_account_id = choose_active(file.accounts);
        return {};
    });
    if (!changed) return std::unexpected(std::move(changed.error()));
    return removal;
}

std::expected<std::pair<Account, bool>, AuthError> AccountStore::restore_account(const RemovedAccount& entry) {
    std::pair<Account, bool> result;
    auto changed = change([&](AccountsFile& file) -> std::expected<void, AuthError> {
        const auto& wanted = entry.account;
        auto twin = std::find_if(file.accounts.begin(), file.accounts.end(), [&](const Account& account) {
            if (account.id == wanted.id) return true;
            if (account.kind == wanted.kind && account.uuid == wanted.uuid) return true;
            return account.kind == AccountKind::Offline && wanted.kind == AccountKind::Offline &&
                   detail::equals_ignoring_ascii_case(account.username, wanted.username);
        });
        if (twin != file.accounts.end()) {
            result = {*twin, false};
        } else {
            const auto at = std::min(entry.index, file.accounts.size());
            file.accounts.insert(file.accounts.begin() + static_cast<std::ptrdiff_t>(at), wanted);
            result = {wanted, true};
        }
        if (entry.was_active) file.active_account_id = result.first.id;
        return {};
    });
    if (!changed) return std::unexpected(std::move(changed.error()));
    return result;
}

namespace {

// The copy-write-commit of one account's change; a vanished account is AccountNotFound.
std::expected<Account, AuthError> change_account(AccountStore& store, const Uuid& id, const std::function<void(Account&)>& edit) {
    Account result;
    auto changed = store.change([&](AccountsFile& file) -> std::expected<void, AuthError> {
        auto found = find_in(file.accounts, id);
        if (found == file.accounts.end()) return std::unexpected(not_found(id));
        edit(*found);
        result = *found;
        return {};
    });
    if (!changed) return std::unexpected(std::move(changed.error()));
    return result;
}

}  // namespace

std::expected<Account, AuthError> AccountStore::touch_account(const Uuid& id) {
    return change_account(*this, id, [](Account& account) { account.last_used_at = now(); });
}

std::expected<Account, AuthError> AccountStore::set_avatar(const Uuid& id, std::optional<std::string> value) {
    auto current = find_account(id);
    if (!current) return std::unexpected(not_found(id));
    if (current->kind == AccountKind::Microsoft)
        return std::unexpected(error_with_detail(AuthStep::Offline, "only offline accounts can choose a picture"));
    if (value && !valid_avatar(*value)) return std::unexpected(error_with_detail(AuthStep::Offline, "unknown picture " + *value));
    if (current->avatar == value) return *current;
    return change_account(*this, id, [&](Account& account) { account.avatar = value; });
}

std::expected<Account, AuthError> AccountStore::set_needs_relogin(const Uuid& id, bool flag) {
    auto current = find_account(id);
    if (!current) return std::unexpected(not_found(id));
    if (current->needs_relogin == flag) return *current;
    return change_account(*this, id, [&](Account& account) { account.needs_relogin = flag; });
}

std::expected<Account, AuthError> AccountStore::rename_offline(const Uuid& id, const std::string& name) {
    return change_account(*this, id, [&](Account& account) {
        account.username = name;
        account.uuid = offline_uuid(name);
    });
}

}  // namespace zr_auth::store

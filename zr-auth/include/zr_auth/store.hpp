// The accounts file `accounts.json`: its written form, the durable write and the start-up
// load that sets a damaged file aside.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_auth/error.hpp"
#include "zr_auth/model.hpp"

namespace zr_auth::store {

struct AccountsFile {
    std::uint32_t version = 1;
    std::optional<model::Uuid> active_account_id;
    std::vector<model::Account> accounts;
    bool operator==(const AccountsFile&) const = default;
};

// Writes the whole file through "accounts.json.tmp"; the old file stays on failure.
std::expected<void, AuthError> write_accounts_file(const std::filesystem::path& path, const AccountsFile& file);

// The saved accounts. A missing file gives none; a damaged one is moved to
// "<name>.corrupt-<seconds>" with a warning and gives none; only a file that exists and
// cannot be read is an error. The active id is kept only when an account has it; the
// version is always 1.
std::expected<AccountsFile, AuthError> load_accounts_file(const std::filesystem::path& path);

// The path beside `path` named after its file name plus `suffix` ("accounts.json" when
// the path has no file name).
std::filesystem::path sibling_path(const std::filesystem::path& path, std::string_view suffix);

// The text forms: strict reading (repeated keys, wrong types and trailing text refused) and
// the two-space pretty writing with a final line feed.
std::expected<AccountsFile, std::string> parse_accounts_file(std::string_view text);
std::string write_accounts_text(const AccountsFile& file);

// ---- The account list in memory ---------------------------------------------------------

// The trimmed name's problem as a player name (3 to 16 of A-Z, a-z, 0-9 and "_"), or none.
std::optional<NameProblem> player_name_problem(std::string_view trimmed);
// The name without Unicode white space at either end.
std::string trim_name(std::string_view name);
// The version-3 UUID of the MD5 of "OfflinePlayer:" and the name, as the game makes it.
model::Uuid offline_uuid(std::string_view name);
// A fresh random version-4 UUID.
model::Uuid random_uuid();
// A new offline account of that name, added now.
model::Account new_offline_account(std::string name);

struct Removal {
    std::optional<model::Account> account;
    std::size_t index = 0;
    bool was_active = false;
};

// What an undo puts back.
struct RemovedAccount {
    model::Account account;
    std::size_t index = 0;
    bool was_active = false;
};

// The saved accounts behind one lock. Every change copies the whole file, changes the copy,
// writes accounts.json from it and only then takes it as the list; a failed write leaves the
// list as it was. It is made only from a file its reader could read, so that no writer ever
// puts a list over accounts it never saw.
class AccountStore {
public:
    // The store of the file at `path`: none when the file exists but cannot be read (a
    // damaged one is set aside and gives an empty list, as load_accounts_file says).
    static std::expected<std::shared_ptr<AccountStore>, AuthError> open(std::filesystem::path path);
    // Over a file already loaded by load_accounts_file.
    AccountStore(std::filesystem::path path, AccountsFile loaded);

    std::vector<model::Account> list_accounts() const;
    std::optional<model::Account> find_account(const model::Uuid& id) const;
    std::optional<model::Account> active_account() const;
    std::optional<model::Uuid> active_account_id() const;
    std::optional<model::Account> find_offline_by_name(std::string_view name) const;
    std::optional<model::Account> find_by_kind_and_uuid(model::AccountKind kind, const model::Uuid& uuid) const;
    // AccountNotFound, or NotMicrosoftAccount for an offline account.
    std::expected<model::Account, AuthError> microsoft_account(const model::Uuid& id) const;
    AccountsFile snapshot() const;

    std::expected<void, AuthError> set_active_account(std::optional<model::Uuid> id);
    std::expected<model::Account, AuthError> set_pinned(const model::Uuid& id, bool pinned);
    std::expected<void, AuthError> reorder_pinned(const std::vector<model::Uuid>& ids);
    std::expected<std::vector<model::Account>, AuthError> add_offline_accounts(const std::vector<std::string>& names);
    // Adds the offline account of the name, or renames the saved one with its offline UUID,
    // and makes it active.
    std::expected<model::Account, AuthError> add_or_find_offline(const std::string& name);
    std::expected<void, AuthError> upsert_account(model::Account account);
    std::expected<std::vector<model::Uuid>, AuthError> remove_accounts(const std::vector<model::Uuid>& ids);
    std::expected<Removal, AuthError> remove_account(const model::Uuid& id);
    std::expected<std::pair<model::Account, bool>, AuthError> restore_account(const RemovedAccount& entry);
    std::expected<model::Account, AuthError> touch_account(const model::Uuid& id);
    std::expected<model::Account, AuthError> set_avatar(const model::Uuid& id, std::optional<std::string> value);
    std::expected<model::Account, AuthError> set_needs_relogin(const model::Uuid& id, bool flag);
    std::expected<model::Account, AuthError> rename_offline(const model::Uuid& id, const std::string& name);

    // Copy, change, write, commit: `change` works on the copy; its error leaves everything as
    // it was and is the result.
    std::expected<void, AuthError> change(const std::function<std::expected<void, AuthError>(AccountsFile&)>& change);

private:
    std::filesystem::path path_;
    mutable std::mutex mutex_;
    AccountsFile file_;
};

}  // namespace zr_auth::store

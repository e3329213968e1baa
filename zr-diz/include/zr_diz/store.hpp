// The DIZ account list, `diz/accounts.json`: a JSON array of one object per account, with
// PascalCase keys. Reading is lenient: keys in any letter case, values of other JSON types
// taken where they make sense, and every missing or unusable key given its default, so no
// account object is ever refused.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_diz/error.hpp"
#include "zr_diz/model.hpp"

namespace zr_keyring {
class Backend;
}

namespace zr_diz::store {

// The maker's game server, which an account with no server address joins.
inline constexpr std::string_view default_server_host = "oyna.zorvanta.gg";

// One account as the file holds it: the record and the login commands its object carried
// (kept in the file only while the keychain refuses them).
struct StoredAccount {
    model::DizAccount account;
    std::vector<std::string> login_commands;
};

// The accounts of an account file's text, in file order. Leading byte-order marks are
// skipped and invalid UTF-8 becomes U+FFFD; null gives no accounts; elements that are not
// objects are skipped. Errors: "invalid JSON in accounts.json: <reason>" for text that is not
// JSON, "invalid data: accounts.json does not contain a list" for JSON other than an array
// or null.
std::expected<std::vector<StoredAccount>, DizError> parse_accounts(std::string_view text);

// The text of `accounts.json`: every account with its keys in order, `Commands` holding the
// account's pending login commands (an empty array without them) and `EffectiveHost` last,
// pretty-printed with two spaces.
std::string write_accounts_text(const std::vector<model::DizAccount>& accounts,
                                const std::map<std::string, std::vector<std::string>, std::less<>>& pending);

// Writes `accounts.json` in `folder` through "accounts.json.tmp", renamed over it; created
// private to the user (0600) while any account has pending login commands, with the
// ordinary mode otherwise. A missing folder is made. "I/O error at <accounts.json>: <reason>".
std::expected<void, DizError> write_accounts_file(const std::filesystem::path& folder,
                                                  const std::vector<model::DizAccount>& accounts,
                                                  const std::map<std::string, std::vector<std::string>, std::less<>>& pending);

// `settings.json`: all three switches false when the file is missing, unreadable, not JSON
// or not an object, and each one false when missing or unusable.
model::DizSettings read_settings(const std::filesystem::path& path);

// What `load` repaired.
struct LoadReport {
    std::optional<std::filesystem::path> corrupt_backup;  // where a damaged accounts.json was set aside
    std::uint64_t migrated_login_commands = 0;            // accounts whose commands moved into the keychain
    std::uint64_t pending_migrations = 0;                 // accounts whose commands stay in the file
    std::uint64_t regenerated_ids = 0;
    std::uint64_t removed_duplicate_kick_messages = 0;
};

// The local DIZ accounts and the DIZ preferences of the DIZ folder, made once by `load`.
class DizStore {
public:
    const std::filesystem::path& folder() const { return folder_; }
    // Copies, taken under the store's lock.
    std::vector<model::DizAccount> accounts() const;
    std::optional<std::vector<std::string>> pending_login_commands(std::string_view account_id) const;
    model::DizSettings settings() const;

    // Writes `accounts.json` from the accounts and the pending login commands
    // (write_accounts_file), under the store's lock.
    std::expected<void, DizError> save_accounts();

private:
    friend std::expected<std::pair<std::shared_ptr<DizStore>, LoadReport>, DizError> load(
        const std::filesystem::path&, std::shared_ptr<zr_keyring::Backend>, bool);
    std::expected<void, DizError> save_accounts_locked();

    std::filesystem::path folder_;
    std::shared_ptr<zr_keyring::Backend> keychain_;
    mutable std::mutex mutex_;
    std::vector<model::DizAccount> accounts_;
    std::map<std::string, std::vector<std::string>, std::less<>> pending_;
    std::map<std::string, std::uint64_t, std::less<>> revisions_;
    model::DizSettings settings_;
};

// Keeps an account's login commands in the keychain as one compact JSON array of texts and
// reads them back: "secret store error: the keychain did not keep the login commands" when
// the keychain gives back something else.
std::expected<void, DizError> store_login_commands(zr_keyring::Backend& keychain, std::string_view account_id,
                                                   const std::vector<std::string>& commands);

// Reads the DIZ folder at start-up and repairs what it finds: a damaged `accounts.json` is
// set aside as "accounts.json.bozuk-<local YYYYMMDD-HHMMSS>" and the list starts empty;
// missing, malformed or repeated ids are replaced; repeated kick messages are dropped; login
// commands found in the file move into the keychain, or stay in the file (kept private) while
// the keychain refuses them or lasts only this session (`keychain_lasts` false), so that they
// are never lost. The file is rewritten only after a repair. An `accounts.json` that exists
// but cannot be read, or a failed rewrite, is an error.
std::expected<std::pair<std::shared_ptr<DizStore>, LoadReport>, DizError> load(
    const std::filesystem::path& folder, std::shared_ptr<zr_keyring::Backend> keychain, bool keychain_lasts);

}  // namespace zr_diz::store

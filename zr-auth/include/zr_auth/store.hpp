// The accounts file `accounts.json`: its written form, the durable write and the start-up
// load that sets a damaged file aside.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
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

}  // namespace zr_auth::store

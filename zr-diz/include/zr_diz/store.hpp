// The DIZ account list, `diz/accounts.json`: a JSON array of one object per account, with
// PascalCase keys. Reading is lenient: keys in any letter case, values of other JSON types
// taken where they make sense, and every missing or unusable key given its default, so no
// account object is ever refused.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "zr_diz/error.hpp"
#include "zr_diz/model.hpp"

namespace zr_diz::store {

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

}  // namespace zr_diz::store

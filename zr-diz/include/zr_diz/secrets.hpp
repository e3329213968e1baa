// The login commands of local DIZ accounts in the desktop keyring: one entry per account,
// "diz-login-commands/<account id>". A value longer than one keyring entry holds is kept as a
// head entry under its own name ("#zr-parts/1 <generation> <count>", a line feed, part 0)
// and numbered part entries "<name>#<generation>.<i>" beside it; removing a value removes
// its parts too.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "zr_diz/error.hpp"

namespace zr_keyring {
class Backend;
}

namespace zr_diz::secrets {

inline constexpr std::string_view parts_marker = "#zr-parts/1";
inline constexpr std::uint32_t max_parts = 32;

// "diz-login-commands/" followed by the account id.
std::string login_commands_entry(std::string_view account_id);

// The name of part `index` of a value's generation `generation`.
std::string part_entry(std::string_view name, std::uint32_t generation, std::uint32_t index);

struct PartsHeader {
    std::uint32_t generation = 0;
    std::uint32_t count = 0;  // 1 to max_parts
    std::string first;        // part 0
};

// A head entry's multi-part header; none for an unknown format.
std::optional<PartsHeader> parse_parts_header(std::string_view head);

// Deletes parts 1 to count - 1 of a generation; a part that cannot be deleted is only logged.
void delete_parts(zr_keyring::Backend& keychain, std::string_view name, std::uint32_t generation, std::uint32_t count);

// Deletes a value, head and parts. Deleting a missing value succeeds; a keyring failure on
// the head is "secret store error: <the keyring's text>" and leaves the parts alone.
std::expected<void, DizError> delete_entry(zr_keyring::Backend& keychain, std::string_view name);

// Removes an account's login commands from the keychain.
std::expected<void, DizError> forget_login_commands(zr_keyring::Backend& keychain, std::string_view account_id);

}  // namespace zr_diz::secrets

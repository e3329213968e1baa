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
// The most UTF-16 units one keyring entry holds of a value.
inline constexpr std::size_t max_part_units = 1000;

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

// A value by name: its text, nothing when there is none or when its head is in an unknown
// format or a part is missing (both logged), or "secret store error: <the keyring's text>".
std::expected<std::optional<std::string>, DizError> read_entry(zr_keyring::Backend& keychain, std::string_view name);

// Keeps a value under a name, cut into parts when it is longer than one entry holds. The
// parts are written before the head, and the parts of the value it replaces are removed only
// after, so a reader meets the old value or the new one whole. A failed write leaves the old
// value. More than `max_parts` parts: "value too long for the keychain (<n> UTF-16 units)".
std::expected<void, DizError> write_entry(zr_keyring::Backend& keychain, std::string_view name, std::string_view value);

// Deletes a value, head and parts. Deleting a missing value succeeds; a keyring failure on
// the head is "secret store error: <the keyring's text>" and leaves the parts alone.
std::expected<void, DizError> delete_entry(zr_keyring::Backend& keychain, std::string_view name);

// Removes an account's login commands from the keychain.
std::expected<void, DizError> forget_login_commands(zr_keyring::Backend& keychain, std::string_view account_id);

}  // namespace zr_diz::secrets

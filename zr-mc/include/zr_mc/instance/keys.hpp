// Key bindings of the mods that ship with ready-made packs, the clashes among them, the fix
// that moves only the clashing bindings, and the options.txt backups every undoable edit makes.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "zr_mc/error.hpp"

namespace zr_mc::instance::keys {

struct KeyBinding {
    std::string name;
    std::string key;
    std::string default_key;
    std::optional<std::string> clashes_with;
    bool bind_if_unbound = false;
    std::string mod;
    std::string action;
};

// The built-in table, read once and then shared; empty (with an error logged) when damaged.
const std::vector<KeyBinding>& read_key_bindings_table();
// Reads a table document; exposed for tests and the fuzz harness.
std::expected<std::vector<KeyBinding>, std::string> parse_key_bindings_table(std::string_view json_text);

// The lines a new options.txt gets so that the official pack's mods share no key, one
// "key_<name>:<key>" per binding in table order; empty before 1.13 (17w43a), whose key names
// differ.
std::string key_binding_lines(std::string_view mc_version, const std::vector<KeyBinding>& table = read_key_bindings_table());

struct KeyClash {
    const KeyBinding* binding;
    std::string clashes_with;
};

struct KeyFix {
    std::vector<KeyClash> clashes;
    std::vector<const KeyBinding*> unbound;
};

struct KeyMove {
    std::string name;
    std::string old_value;
    std::string new_value;
    bool operator==(const KeyMove&) const = default;
};

using MappingMap = std::map<std::string, std::string, std::less<>>;

MappingMap key_bindings_of(std::string_view text);
std::vector<KeyClash> find_key_clashes(std::string_view text, const std::vector<KeyBinding>& table = read_key_bindings_table());
std::vector<const KeyBinding*> find_unbound_keys(std::string_view text,
                                                 const std::vector<KeyBinding>& table = read_key_bindings_table());
bool key_used_in_play(const MappingMap& mappings, const KeyBinding& row);
// What a fix of the text would do: its clashes and, only when there is one, the unbound
// bindings that get their key along with them.
KeyFix plan_key_fix(std::string_view text, const std::vector<KeyBinding>& table = read_key_bindings_table());
std::vector<KeyMove> key_fix_moves(const KeyFix& fix);
std::string apply_key_moves(std::string_view text, const std::vector<KeyMove>& moves);
std::string apply_key_fix(std::string_view text, const KeyFix& fix);
std::string undo_key_fix(std::string_view backup, std::string_view current,
                         const std::vector<KeyBinding>& table = read_key_bindings_table());

// ---- options.txt backups ----

inline constexpr std::size_t backups_kept = 5;

std::expected<std::filesystem::path, Error> backups_dir(const std::filesystem::path& game_dir);

struct BackupName {
    std::string stamp;
    std::uint32_t number = 1;
    auto operator<=>(const BackupName&) const = default;
};
std::optional<BackupName> parse_backup_name(std::string_view name);

namespace asio = boost::asio;

asio::awaitable<std::vector<std::string>> list_options_backups(std::filesystem::path folder);
asio::awaitable<std::expected<std::string, Error>> backup_options_txt(std::filesystem::path game_dir, std::string text);
asio::awaitable<std::expected<std::optional<std::string>, Error>> read_options_backup(std::filesystem::path game_dir,
                                                                                      std::string name);
asio::awaitable<void> drop_options_backup(std::filesystem::path game_dir, std::string name);

// The blocking forms; `stamp` is "%Y%m%d-%H%M%S" of the current UTC time when empty.
std::vector<std::string> list_options_backups_blocking(const std::filesystem::path& folder);
std::expected<std::string, Error> backup_options_txt_blocking(const std::filesystem::path& game_dir, std::string_view text,
                                                              std::string stamp = {});

}  // namespace zr_mc::instance::keys

namespace zr_mc::instance {

// What a key clash fix did: the backup to undo it with, and the lines it moved.
struct KeyFixDone {
    std::string backup;
    keys::KeyFix fix;  // the clashes it ended, then the unbound bindings it gave a key
    std::vector<keys::KeyMove> moves;
};

// The clashes of the game folder's options.txt and, only when there is one, the unbound
// bindings a fix would give a key along with them; nothing when the file is missing or cannot
// be read.
keys::KeyFix inspect_key_clashes_blocking(const std::filesystem::path& game_dir);

// Moves the clashing bindings of the game folder's options.txt after a backup; none when
// there is no file or no clash.
std::expected<std::optional<KeyFixDone>, Error> fix_key_clashes_in_blocking(const std::filesystem::path& game_dir);
// Puts back what the fix with `backup` moved; false when the backup is gone (nothing changed).
std::expected<bool, Error> undo_key_fix_in_blocking(const std::filesystem::path& game_dir, const std::string& backup);

}  // namespace zr_mc::instance

// The launcher's own copies of the secret rows it sealed for cloud DIZ accounts. The copies
// of one cloud account are one keychain entry, "cloud-diz-rows/<account id>"; the list file
// `cloud-diz/copies.json` names the accounts that have such an entry and the player they
// belong to.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zr_keyring {
class Backend;
}

namespace zr_cloud_diz::copies {

// The list file: {"owner": text, "accounts": [ids]}, compact, in that key order.
struct Index {
    std::string owner;                  // empty: the copies belong to nobody
    std::vector<std::string> accounts;  // each once, in the order they were added
    bool operator==(const Index&) const = default;
};

// "cloud-diz-rows/" followed by the cloud account's id.
std::string rows_entry(std::string_view account_id);

// Keys in any order, unknown keys skipped, both keys required; a key given twice or text
// after the value is an error. The array form [owner, accounts] is read like the object.
std::expected<Index, std::string> parse_index(std::string_view text);
std::string write_index_text(const Index& index);

// A missing, unreadable or damaged file gives the empty index; nothing is reported.
Index read_index(const std::filesystem::path& path);
// Writes through "copies.json.tmp" beside the file, renamed over it; a failure is logged
// and otherwise ignored.
void write_index(const std::filesystem::path& path, const Index& index);

// Deletes one account's copies from the keychain; false when the keyring refused.
bool forget_copy(zr_keyring::Backend& keychain, std::string_view account_id);

// Deletes the keychain entry of every listed account; ids whose delete failed stay listed
// for a later run. The list then belongs to nobody. Nothing is reported.
void forget_all(const std::filesystem::path& path, zr_keyring::Backend& keychain);

}  // namespace zr_cloud_diz::copies

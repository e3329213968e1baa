// The note a reset leaves when the keychain could not be opened: the names of the secrets still
// to remove, for a later start with a keychain to work through.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_auth/model.hpp"

namespace zorvanta_launcher_lib::reset {

// The note in the data folder that names the secrets a reset without a keychain could not
// remove: the ids of the saved accounts, of the local DIZ accounts and of the cloud DIZ
// accounts with copies, and whether the social session is among them. It holds no other
// account data.
inline constexpr std::string_view pending_secrets_note = "reset-pending-secrets.json";
// Where earlier builds moved whole account lists instead; worked through and removed.
inline constexpr std::string_view legacy_pending_secrets_folder = "reset-pending-secrets";

struct PendingSecrets {
    std::vector<zr_auth::model::Uuid> account_sessions;
    bool social_session = false;
    std::vector<std::string> diz_logins;  // local DIZ account ids
    std::vector<std::string> cloud_rows;  // cloud DIZ account ids
    bool operator==(const PendingSecrets&) const = default;
};

std::string write_note(const PendingSecrets& note);
// The note's text read back; none when it is not a note. Ids that do not read are skipped.
std::optional<PendingSecrets> parse_note(std::string_view text);
// The note at `path`; none when it is missing or is not a note.
std::optional<PendingSecrets> read_note(const std::filesystem::path& path);
// Written through a temporary file and a rename.
bool save_note(const std::filesystem::path& path, const PendingSecrets& note);

}  // namespace zorvanta_launcher_lib::reset

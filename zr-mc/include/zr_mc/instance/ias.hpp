// Offline usernames put into the in-game account switcher mod's own accounts file: only
// appended, each name once in an instance's life, never touching the mod's other entries.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zr_mc/error.hpp"
#include "zr_mc/mods/scan.hpp"

namespace zr_mc::instance::ias {

enum class IasLeftReason : std::uint8_t {
    NotAFile,
    ReadOnly,
    TooLarge,
    Corrupt,
    TrailingData,
    Truncated,
    BadText,
    UnknownAccountType,
    TrailingBytes,
    ChangedMeanwhile,
    RecordUnreadable,
    UnsupportedVersion,
};
std::string_view to_string(IasLeftReason reason);

struct IasSync {
    enum class Kind : std::uint8_t { NothingToAdd, NoAccountsFile, Added, LeftAsIs };
    Kind kind = Kind::NothingToAdd;
    std::size_t added = 0;                // Added
    std::optional<IasLeftReason> reason;  // LeftAsIs
};

inline constexpr std::string_view accounts_relative_path =
    "_IAS_ACCOUNTS_DO_NOT_SEND_TO_ANYONE/.hidden/accounts_v1.do_not_send_to_anyone";

// The version of the first mod "ias" that a read jar declares, in scan order ("" when its
// description gives none); none when there is no such mod.
std::optional<std::string> installed_ias_version(const mods::scan::ModFolderScan& scan);

// Blocking; for the blocking pool.
std::expected<IasSync, Error> sync_ias_accounts(const std::filesystem::path& game_dir, std::string_view mod_version,
                                                const std::vector<std::string>& usernames);

using Utf16 = std::u16string;
std::expected<std::vector<std::uint8_t>, IasLeftReason> inflate_accounts(std::span<const std::uint8_t> bytes);
std::expected<std::vector<Utf16>, IasLeftReason> parse_accounts(std::span<const std::uint8_t> content);

struct Merge {
    std::vector<std::string> added;
    std::vector<std::string> present;
    std::optional<std::vector<std::uint8_t>> new_bytes;
};
std::expected<Merge, IasLeftReason> merge_accounts(std::span<const std::uint8_t> file_bytes, const std::vector<std::string>& candidates);

std::filesystem::path path_with_suffix(const std::filesystem::path& path, std::string_view suffix);

}  // namespace zr_mc::instance::ias

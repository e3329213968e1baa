// What an item of the launcher's trash is, as its record `trash.json` names it under `kind`.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "zr_mc/error.hpp"

// TrashKind is a page type: declared, with its words, by the command schema.
#include "zr_api/types/zr_mc.gamefiles.trash.hpp"

namespace zr_mc::gamefiles::trash {

inline constexpr std::array<std::string_view, 6> trash_kind_words = {"world",  "backup",     "screenshot",
                                                                     "modSet", "versionSet", "instance"};

// The kind a word names, matched exactly (case and spaces count); any other text fails with
// the JSON reader's message for a word outside the enumeration.
std::expected<TrashKind, std::string> trash_kind_from_word(std::string_view word);

// The record of one item of the launcher trash, kept as "trash.json" in the item's folder
// (named after `id`) beside the folder "item" that holds the trashed file or folder.
struct TrashEntry {
    std::string id;
    TrashKind kind = TrashKind::World;
    std::string name;       // what the player called it
    std::string file_name;  // its name inside "item"
    std::filesystem::path original_path;
    std::optional<std::string> relative_path;  // relative to the data folder, when it lay inside
    std::int64_t deleted_at_ms = 0;            // since the Unix epoch
    std::uint64_t size = 0;
    std::string instance_id{};  // the instance the thing came from (an instance's own id)

    // <trash>/<id>/item/<file name>: where the thing lies while it is in the trash.
    std::filesystem::path item_path(const std::filesystem::path& trash) const;
    bool operator==(const TrashEntry&) const = default;
};

// The entry file's text (two-space pretty JSON, no final newline) and its reader; the reader
// refuses a missing key (but `relativePath`), a repeated key and an unknown kind.
std::string write_trash_entry(const TrashEntry& entry);
std::expected<TrashEntry, std::string> parse_trash_entry(std::string_view text);

// The slot's entry when the slot is whole: its trash.json reads, its item exists and the
// folder is named after the entry's id. Never fails. Blocking.
std::optional<TrashEntry> read_trash_entry(const std::filesystem::path& slot);

// Moves a file or folder into a new slot of the launcher trash (the entry is written first,
// so a slot without its item is never whole); on failure the thing stays where it was.
// Blocking.
std::expected<TrashEntry, Error> move_to_trash(const std::filesystem::path& trash, const std::filesystem::path& thing,
                                               TrashKind kind, std::string instance_id, std::string name);

// The whole slot `id` of the trash: not-found "trash item <id> not found" otherwise. Blocking.
std::expected<TrashEntry, Error> find_trash_entry(const std::filesystem::path& trash, std::string_view id);

// Puts the item of slot `id` at `target`, which may be an empty folder made to hold its place,
// and removes the slot. Blocking.
std::expected<void, Error> move_from_trash(const std::filesystem::path& trash, std::string_view id,
                                           const std::filesystem::path& target);

// Puts a deleted instance's folder (item folder <trash>/<id>) at `target`, which may be the
// empty folder made to hold the instance's id, then removes the item folder. Fails with
// "trash item <item folder> not found" when the item is not whole. Blocking.
std::expected<TrashEntry, Error> restore_trashed_instance(const std::filesystem::path& item_folder,
                                                          const std::filesystem::path& target);

// Puts any item back where it came from: below the data folder at its `relativePath` when that
// is plain names, else at `originalPath`; beside it under a numbered name when the place is
// taken. Whatever the record says, the place must lie below the data folder or one of
// `instance_folders` (links resolved) and outside the trash; else nothing moves and the
// error is invalid data. Answers where the item now lies. Blocking.
std::expected<std::filesystem::path, Error> restore_trashed_item(const std::filesystem::path& item_folder,
                                                                 const std::optional<std::filesystem::path>& data_dir,
                                                                 std::span<const std::filesystem::path> instance_folders = {});

struct TrashTotals {
    std::uint64_t items = 0;
    std::uint64_t bytes = 0;  // saturating
    std::optional<std::int64_t> oldest_ms;
};

// Counts the whole items of the trash folder from their records alone; a missing trash
// folder is empty, one that cannot be listed is an I/O error. Blocking.
std::expected<TrashTotals, Error> measure_trash(const std::filesystem::path& trash);

struct PurgePolicy {
    std::optional<std::uint64_t> cap;        // the most the whole, unexpired items may add up to
    std::chrono::milliseconds ttl{0};        // after their deletion, items expire
    std::chrono::milliseconds orphan_age{0};  // after its last change, a broken slot may be cleared
};

struct PurgeStats {
    std::uint64_t removed = 0;
    std::uint64_t freed = 0;  // saturating
    bool operator==(const PurgeStats&) const = default;
};

// Removes the expired items, then (with a cap) the oldest ones until the rest fits, never
// the newest; a slot that is not whole is cleared only when it is older than `orphan_age` and
// has no entry file or an entry whose item is gone (a damaged entry file always stays). Fails
// only when the trash folder cannot be listed; a missing one is empty. Blocking.
std::expected<PurgeStats, Error> purge_expired(const std::filesystem::path& trash, const PurgePolicy& policy,
                                               std::int64_t now_ms);

// Removes one slot folder and counts it; false (logged at debug) when it stays. Blocking.
bool remove_counted(PurgeStats& stats, const std::filesystem::path& slot, std::uint64_t size);

}  // namespace zr_mc::gamefiles::trash

namespace zr_mc::gamefiles {

// Removes a folder with everything in it (a link given as the folder is removed itself); a
// missing folder counts as removed; another failure is tried once more. Blocking.
std::expected<void, std::error_code> remove_dir_robust(const std::filesystem::path& folder);

// The name a thing restored from the trash takes beside `taken`: its own when no taken name
// equals it (trimmed and lower-cased), else "<name> (<n>)" with the first free n from 2 to 9999.
std::string restore_target(std::string_view name, std::span<const std::string> taken);

// A path where nothing exists yet: `wanted` when free, else "<stem> (<n>)<extension>" beside it
// for the first free n from 2 to 9999, else a random UUID in place of n. With `whole_name`
// (folders) the name is never split at a dot. Nothing is created.
std::filesystem::path free_path(const std::filesystem::path& wanted, bool whole_name);

// Moves a file or folder to a path where nothing exists yet: a rename, or across file systems
// a copy (links inside left out) and the removal of the source. Blocking.
std::expected<void, Error> move_dir(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace zr_mc::gamefiles

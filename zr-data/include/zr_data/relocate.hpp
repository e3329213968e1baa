// Moving the data folder: the pointer `location.json` that names the folder the data was moved
// to, the marker `.zorvanta-moved.json` left in a folder the data was moved away from, the
// path comparison rules, checking a picked folder, the copy engine with its verification, the
// commit, and deleting the old folder at a later start.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "zr_data/error.hpp"
#include "zr_data/identity.hpp"

namespace zr_data {

// The bytes the data page shows: available space at the data folder, and the regular files
// below "cache" and "logs".
struct Usage {
    std::optional<std::uint64_t> free;
    std::uint64_t cache = 0;
    std::uint64_t logs = 0;
};

}  // namespace zr_data

namespace zr_data::relocate {

inline constexpr std::string_view marker_file_name = ".zorvanta-moved.json";
inline constexpr std::string_view write_test_file_name = ".zorvanta-write-test";
inline constexpr std::string_view target_folder_name = "ZorvantaLauncher";
// Free space a move keeps on top of the data's own bytes.
inline constexpr std::uint64_t space_margin = 536870912;

// ---- Pointer and marker -----------------------------------------------------------------

struct Pointer {
    std::filesystem::path root;
    std::vector<std::filesystem::path> previous;  // most recent first
    bool operator==(const Pointer&) const = default;
};

struct MovedMarker {
    std::filesystem::path moved_to;
    bool operator==(const MovedMarker&) const = default;
};

// The pointer's text: {"root": ..., "previous": [...]} or [root, [previous...]]; a key given
// twice refuses the text. The root is not checked here.
std::optional<Pointer> parse_pointer(std::string_view text, std::string* error = nullptr);
// Pretty JSON, "previous" left out when empty; Json for a path that is not UTF-8.
std::expected<std::string, Error> pointer_text(const Pointer& pointer);

// None when the file is missing, unreadable or damaged (the last with a warning) or when
// its root is not an absolute path.
std::optional<Pointer> read_pointer(const std::filesystem::path& pointer_path);

// The pointer's root when it is an existing folder; a missing one is logged and gives none.
std::optional<std::filesystem::path> resolve_moved_root(const std::filesystem::path& pointer_path);

// Durably replaces `location.json` (temporary sibling with ".tmp", flushed, renamed, folder
// flushed); an old pointer stays whole when this fails.
std::expected<void, Error> write_pointer(const std::filesystem::path& pointer_path, const Pointer& pointer);

std::optional<MovedMarker> parse_marker(std::string_view text, std::string* error = nullptr);
std::expected<std::string, Error> marker_text(const MovedMarker& marker);
// The marker in `folder`; none when missing or unreadable.
std::optional<MovedMarker> read_marker(const std::filesystem::path& folder);
std::expected<void, Error> write_marker(const std::filesystem::path& folder, const MovedMarker& marker);

// ---- Path comparison --------------------------------------------------------------------

// The existing leading part made canonical, the missing trailing names appended again, then
// "." dropped and ".." applied without touching the disk.
std::filesystem::path comparable_path(const std::filesystem::path& path);
bool same_place(const std::filesystem::path& a, const std::filesystem::path& b);
// `path` lies below `folder` (whole components), and is not the same place.
bool strictly_inside(const std::filesystem::path& path, const std::filesystem::path& folder);

// ---- Checking a pick --------------------------------------------------------------------

// The folder the data would go into for a picked path: the pick itself when its last name is
// "ZorvantaLauncher" in any ASCII case, else a "ZorvantaLauncher" folder inside it. Refused
// with Move (or Io when the target cannot be listed).
std::expected<std::filesystem::path, Error> check_target(const std::filesystem::path& current,
                                                         const std::filesystem::path& picked);

// ---- The copy engine --------------------------------------------------------------------

// Asked between steps; true stops the work with Cancelled.
using CancelCheck = std::function<bool()>;

enum class EntryKind : std::uint8_t { Folder = 0, File = 1, Link = 2 };

struct Entry {
    std::filesystem::path rel;
    std::uint64_t size = 0;  // files only
    EntryKind kind = EntryKind::File;
    bool operator==(const Entry&) const = default;
};

struct Inventory {
    std::vector<Entry> entries;  // walk order: a folder before its contents
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
};

// Walks the data folder without following links; the marker and the write-test file at the
// top level are left out.
std::expected<Inventory, Error> take_inventory(const std::filesystem::path& root, const CancelCheck& cancelled);

// done bytes, total bytes, done files, total files
using CopyProgress = std::function<void(std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t)>;

// Copies the entries from `source` into `target`, flushing each file to disk on a pool of
// flushing threads; progress at most every 120 ms plus once at the start and at the end.
// Gives the files that vanished before their turn.
std::expected<std::vector<std::filesystem::path>, Error> copy_entries(const std::filesystem::path& source,
                                                                      const std::filesystem::path& target,
                                                                      const std::vector<Entry>& entries,
                                                                      const CancelCheck& cancelled,
                                                                      const CopyProgress& progress);

// The text a copied link gets so that it reaches the same thing from the copy: a target
// outside the data folder becomes its absolute path; a relative text that stays inside is
// kept; any other text into the data folder is pointed into the copy.
std::filesystem::path relink_target(const std::filesystem::path& source, const std::filesystem::path& target,
                                    const std::filesystem::path& rel, const std::filesystem::path& text);

// Files whose size may differ between the original and the copy.
using MayDiffer = std::function<bool(const std::filesystem::path& rel)>;

// The relative paths whose copy differs from a fresh inventory of `source`, in its order.
std::expected<std::vector<std::filesystem::path>, Error> verify_copy(const std::filesystem::path& source,
                                                                     const std::filesystem::path& target,
                                                                     const MayDiffer& may_differ,
                                                                     const CancelCheck& cancelled);

// The entries of a second copy of the differing paths: each one's parent folder, then the
// path in its present state.
std::vector<Entry> recopy_entries(const std::filesystem::path& source, const std::vector<std::filesystem::path>& differing);

// ---- Moving -------------------------------------------------------------------------------

enum class MoveStage : std::uint8_t { Scanning = 0, Copying = 1, Verifying = 2 };
std::string_view to_string(MoveStage stage);  // "scanning", "copying", "verifying"

struct MoveProgress {
    std::uint64_t done_bytes = 0;
    std::uint64_t total_bytes = 0;
    std::uint64_t done_files = 0;
    std::uint64_t total_files = 0;
    MoveStage stage = MoveStage::Scanning;
    bool operator==(const MoveProgress&) const = default;
};

struct Moved {
    std::filesystem::path target;
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    bool created = false;  // the move made the target folder
};

struct MovePlan {
    std::filesystem::path from;
    std::filesystem::path target;
    std::uint64_t total_bytes = 0;
    std::uint64_t file_count = 0;
    std::optional<std::uint64_t> free_bytes;
    bool enough_space = true;
};

// What a move needs free on the target's disk (saturating).
std::uint64_t space_needed(std::uint64_t bytes);

// Checks the pick, scans the data folder and measures the target's disk; writes nothing.
std::expected<MovePlan, Error> plan_move(const std::filesystem::path& current, const std::filesystem::path& picked);

// Copies the data folder into `target` and proves the copy; on any failure after the target
// exists the partial copy is removed again. Nothing in `current` changes.
std::expected<Moved, Error> move_data(const std::filesystem::path& current, const std::filesystem::path& target,
                                      const CancelCheck& cancelled,
                                      const std::function<void(const MoveProgress&)>& progress,
                                      const MayDiffer& may_differ);

// Removes a failed copy: the whole folder when the move created it, else only what is in it.
// Never fails; a failure is logged.
void remove_partial_copy(const std::filesystem::path& target, bool created);

// Marks the old folder as moved to the new one, then points the launcher at the new folder;
// when the pointer cannot be written the marker is taken back.
std::expected<void, Error> commit_move(const std::filesystem::path& pointer_path, const std::filesystem::path& old_root,
                                       const std::filesystem::path& new_root);

// ---- Finishing a move at a later start -------------------------------------------------

struct KeptFolder {
    std::filesystem::path path;
    std::string reason;
};

inline constexpr std::string_view kept_overlaps = "the old folder overlaps the current one";
inline constexpr std::string_view kept_personal = "the old folder is a disk or a personal folder";
inline constexpr std::string_view kept_gone = "the old folder is already gone";
inline constexpr std::string_view kept_no_marker = "the old folder has no matching move marker";
inline constexpr std::string_view kept_in_use = "the old folder could not be deleted (in use?)";

struct FinishOutcome {
    enum class Kind : std::uint8_t { Nothing, NotFromMoved, Done };
    Kind kind = Kind::Nothing;
    std::vector<std::filesystem::path> deleted;
    std::vector<KeptFolder> kept;
    bool retry = false;
};

// The player's own folders, which a finished move never deletes, nor any folder holding one:
// the home folder, the desktop, documents and download folders of the user's folder settings,
// the data home and the configuration home. Folders that cannot be determined are left out.
std::vector<std::filesystem::path> personal_folders();
// XDG_*_DIR="..." lines of a user-dirs.dirs file; "$HOME" expands to `home`; relative and
// empty values are left out.
std::map<std::string, std::filesystem::path> parse_user_dirs(std::string_view text, const std::filesystem::path& home);

// Deletes the old folders a move left behind, when their markers prove the move to `in_use`,
// and shortens or removes the pointer. Fails only when the pointer could not be updated.
std::expected<FinishOutcome, Error> finish_move(const std::filesystem::path& pointer_path,
                                                const std::filesystem::path& in_use,
                                                const std::optional<std::filesystem::path>& default_root,
                                                const std::vector<std::filesystem::path>& personal);

// Removes the folder with everything in it (links removed, never followed); a missing folder
// is fine; one failed try is repeated once.
std::expected<void, std::error_code> remove_tree(const std::filesystem::path& folder);

// ---- Sizes for the data page -------------------------------------------------------------

// Bytes of the regular files below `folder`, links not followed; unreadable entries add nothing.
std::uint64_t folder_size(const std::filesystem::path& folder);
zr_data::Usage overview_sizes(const std::filesystem::path& data_dir);

}  // namespace zr_data::relocate

// The store of game files that all instances share: the records in which unused files are
// reported, the folder walks the scan rests on, the judgement of the assets folder, and the
// removal of chosen items that never reaches outside the store.
#pragma once

#include "zr_mc/error.hpp"
#include "zr_api/types/zr_mc.loaders.hpp"
#include "zr_api/types/zr_mc.shared_files.hpp"
#include "zr_mc/loaders.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zr_mc::shared_files {

// SharedKind, SharedItem and SharedGroup are page types: declared by the command schema.
using loaders::LoaderKind;

// One folder or file that deleting an item removes.
struct SharedTarget {
    std::filesystem::path path;
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    bool is_folder = false;
};

struct ScanContext {
    std::vector<std::filesystem::path> java_in_use;
    std::vector<std::string> extra_versions;
    std::chrono::system_clock::time_point now;
    std::chrono::seconds grace{86'400};
};

struct SharedScan {
    std::vector<SharedItem> items;
    std::vector<SharedGroup> groups;
    bool complete = true;
    std::map<std::string, std::vector<SharedTarget>> targets;
};

// ---- Order and totals ----

// Version-aware comparison: pieces split at every character that is not an ASCII letter or
// digit, compared by number (all-digit pieces that fit 64 bits, else 0) and then by bytes; a
// text with fewer pieces is lower when all shared pieces are equal.
int compare_versions(std::string_view left, std::string_view right);

// Sorts items by id, then stably by kind, Java version (highest first, unknown last), game
// version and name (both highest first).
void sort_items(std::vector<SharedItem>& items);

// The chosen items' own bytes plus the bytes of every group whose items are all chosen.
std::uint64_t bytes_freed_by(const std::vector<SharedItem>& items, const std::vector<SharedGroup>& groups,
                             const std::vector<std::string>& ids);
// Every item chosen: what the cleanup reminder reports.
std::uint64_t total_freed_bytes(const std::vector<SharedItem>& items, const std::vector<SharedGroup>& groups);

// ---- Folder operations ----

struct Entry {
    std::filesystem::path path;
    std::string name;  // invalid UTF-8 replaced
};

// The entries of one folder in the system's order; an unreadable folder gives none. A link
// given as the folder is followed.
std::vector<Entry> list_entries(const std::filesystem::path& folder);

using FileTime = std::filesystem::file_time_type;

// The latest modification time in a folder, itself included, links not followed.
std::optional<std::chrono::system_clock::time_point> newest_mtime(const std::filesystem::path& folder);

struct FolderSize {
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
};
// Regular files below a folder, links not followed.
FolderSize folder_size(const std::filesystem::path& folder);

// Modified less than `grace` before `now`, or after `now`; an absent time is never recent.
bool is_recent(std::optional<std::chrono::system_clock::time_point> time, const ScanContext& context);

// Same device and inode; a failed comparison counts as different.
bool same_file(const std::filesystem::path& left, const std::filesystem::path& right);

// ---- The assets folder ----

// What an asset index names: the hash and object name of every object, as written.
struct IndexObject {
    std::string name;
    std::string hash;
};
// Reads an asset index for its objects; an error text when it is not one.
std::expected<std::vector<IndexObject>, std::string> parse_asset_index_objects(std::string_view text);

// The unused asset objects, index files, logging configurations and legacy copies, or
// nothing when anything about what used versions need is in doubt (then every asset stays).
std::optional<std::vector<SharedTarget>> walk_assets(const std::filesystem::path& root,
                                                    const std::unordered_set<std::string>& used_indexes,
                                                    const std::unordered_set<std::string>& used_log_configs,
                                                    const ScanContext& context);

// ---- Judging the store ----

// What the instances use, as version documents tell it: the first half of the scan.
struct StoreUse {
    std::set<std::string> versions;  // version folder names that stay
    std::unordered_set<std::string> library_paths;  // below "libraries", "/"-separated
    std::unordered_set<std::string> asset_indexes;
    std::unordered_set<std::string> log_configs;
    std::unordered_set<std::string> runtime_components;
    std::map<std::string, std::string> inherits_from;  // version folder to the parent its document names
    // False when some used version could not be read: libraries, assets and runtimes stay.
    bool complete = true;
};

// The second half of the scan: which version folders (with their native library folders),
// Java runtimes, library files and asset files nothing uses, with the bytes deleting them
// frees; client jars hard-linked into several version folders count once, in groups. It
// only reads the disk and never fails.
SharedScan judge_unused(const std::filesystem::path& root, const StoreUse& use, const ScanContext& context);

// The loader and versions a version folder's name tells ("fabric-loader-0.15.7-1.20.1").
struct NameClass {
    std::optional<LoaderKind> loader;  // nothing: not a loader's name
    std::optional<std::string> loader_version;
    std::optional<std::string> minecraft;
};
NameClass classify_version_name(std::string_view name, const std::optional<std::string>& parent);

// ---- Library jars ----

// The addresses a library's jar is fetched from when its record names none of its own.
struct LibraryServers {
    std::string game_libraries = "https://libraries.minecraft.net";
    std::string maven_central = "https://repo1.maven.org/maven2";
};

enum class HashKind : std::uint8_t { Sha1, Sha256, Sha512 };
struct ExpectedHash {
    HashKind kind = HashKind::Sha1;
    std::string hex;  // lower case
    bool operator==(const ExpectedHash&) const = default;
};

// A library's main jar: where it lies below "libraries" ("/"-separated), where to fetch it
// (an empty list: an installer makes it), and what it must look like.
struct LibraryFile {
    std::optional<std::uint64_t> size;
    std::string path;
    std::vector<std::string> urls;
    std::optional<ExpectedHash> hash;
};

// The main jar of one entry of a version document's `libraries`, or nothing when it has none.
std::optional<LibraryFile> library_download(const nlohmann::json& library, const LibraryServers& servers = {});

// ---- The whole scan ----

// What one instance uses.
struct InstanceUse {
    std::string version;
    std::optional<std::string> loader_version;
    std::optional<LoaderKind> loader;  // nothing: not known
};

// The first half of the scan: what the instances' versions need, read from their documents,
// loader markers and inheritance chains.
StoreUse find_store_use(const std::filesystem::path& root, const std::vector<InstanceUse>& instances,
                        const ScanContext& context);

// Both halves: every shared item that nothing uses.
SharedScan find_unused_shared_files(const std::filesystem::path& root, const std::vector<InstanceUse>& instances,
                                    const ScanContext& context);

// ---- Removal ----

struct RemovalStats {
    std::uint64_t freed = 0;
    std::uint64_t removed = 0;
    std::uint64_t failed = 0;
};

using RemovalProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Whether a name is one a removal gives a folder it could not delete at once:
// ".<name>.gone" with nothing or a number after the last ".gone".
bool is_buried_name(std::string_view name);

// Removes a folder and everything in it, links not followed; a missing folder counts as
// removed; one retry at once before the first failure is returned.
std::expected<void, std::error_code> remove_folder_tree(const std::filesystem::path& folder);

// Removes the buried folders left in "versions", "runtimes" and "natives" by earlier removals.
void sweep_buried(const std::filesystem::path& root);

// Removes empty folders below "libraries" and "assets/objects" (those folders themselves
// stay), never following a link.
void prune_empty_folders(const std::filesystem::path& root);

// Deletes the chosen items of a fresh scan: folders are first renamed beside themselves to a
// buried name, then removed; nothing outside `root` is touched. `stopped` is asked before
// every target.
std::expected<RemovalStats, Error> delete_chosen(const std::filesystem::path& root, const SharedScan& scan,
                                                 const std::vector<std::string>& ids,
                                                 const std::function<bool()>& stopped,
                                                 const RemovalProgress& progress);

// The whole removal: the sweep of buried folders, a fresh scan, and the deletion of the
// chosen items that are still unused.
std::expected<RemovalStats, Error> delete_unused_shared_files(const std::filesystem::path& root,
                                                              const std::vector<InstanceUse>& instances,
                                                              const ScanContext& context,
                                                              const std::vector<std::string>& ids,
                                                              const std::function<bool()>& stopped,
                                                              const RemovalProgress& progress);

// The version folder a loader's installation creates for a game version; none for a name that
// is not a safe folder name.
std::optional<std::string> profile_version_id(LoaderKind kind, std::string_view game, std::string_view loader);

}  // namespace zr_mc::shared_files

// The data folder's game-file layout and the shared file writes every state file goes through.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

#include "zr_mc/error.hpp"

namespace zr_mc::paths {

// Creates the data folder and its game-file folders (meta, libraries, assets/*, versions,
// runtimes, natives, instances, cache/content, diz, logs); stops at the first failure.
std::expected<void, Error> ensure_layout(const std::filesystem::path& data_dir);

// data/assets/objects/<first two>/<hash>; the hash must be two or more hexadecimal digits.
std::expected<std::filesystem::path, Error> asset_object_path(const std::filesystem::path& data_dir, std::string_view hash);

// The temporary sibling of a target: "<name>.<32 hex digits of a random UUID>.tmp".
std::filesystem::path temp_path_beside(const std::filesystem::path& target);

// Where a write through a temporary file failed: the target's folder, the temporary file or
// the target, with the system's error.
struct ReplaceFailure {
    std::filesystem::path at;
    std::error_code code;
};

// The steps every write through a temporary file shares, with the temporary named by the
// caller: creates the target's folder, writes `bytes` to `temporary` (flushed to disk when
// `durable`), closes it and renames it over the target. After a failure the temporary file is
// gone and the target untouched. The folder itself is not flushed.
std::expected<void, ReplaceFailure> replace_through_temporary(const std::filesystem::path& target,
                                                              const std::filesystem::path& temporary,
                                                              std::span<const std::uint8_t> bytes, bool durable);

// Writes through a temporary sibling, flushes the file, renames it over the target and
// flushes the folder: the target holds the old or the new content whole, also after a
// power loss. On failure the target is untouched and the temporary file removed.
std::expected<void, Error> write_file_synced(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
std::expected<void, Error> write_file_synced(const std::filesystem::path& target, std::string_view bytes);

// The same without the flushes, for files that are cheap to rebuild.
std::expected<void, Error> write_file_atomic(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
std::expected<void, Error> write_file_atomic(const std::filesystem::path& target, std::string_view bytes);

// Flushes a file or folder to disk; every failure is swallowed.
void fsync_path(const std::filesystem::path& path);

// versions/<id>/<id>.json and versions/<name>/<name>.jar; the id passes the component check.
std::expected<std::filesystem::path, Error> version_json_path(const std::filesystem::path& root, std::string_view id);
std::expected<std::filesystem::path, Error> version_jar_path(const std::filesystem::path& root, std::string_view name);
// natives/<key>, the unpacked native libraries of one version and platform.
std::expected<std::filesystem::path, Error> natives_dir(const std::filesystem::path& root, std::string_view key);

}  // namespace zr_mc::paths

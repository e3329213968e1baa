// Small file-system operations shared by the data folder's owners.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "zr_mc/tree_walk.hpp"

namespace zr_data {

// Removes a file or link itself, never what a link points at. A missing path is fine; a real
// folder is refused ("a folder is where a link belongs") and left alone.
std::expected<void, std::error_code> remove_link(const std::filesystem::path& path);

// Space of the file system holding the nearest existing ancestor of the path.
std::expected<std::uint64_t, std::error_code> available_space(const std::filesystem::path& path);
std::expected<std::uint64_t, std::error_code> total_space(const std::filesystem::path& path);

// The whole content of a small regular file; nullopt when the path is not a regular file or
// cannot be opened or read. Callers treat an unreadable file like a missing one.
std::optional<std::string> read_text(const std::filesystem::path& path);

using zr_mc::tree_walk::WalkEntry;
using zr_mc::tree_walk::WalkOrder;

// Walks the tree below `root` (the root itself excluded, a link to a folder followed at the
// root only) without following links and without a depth limit, handing the visitor every
// entry it could read; entries that vanish or cannot be read are passed over silently.
inline void walk_readable(const std::filesystem::path& root, WalkOrder order,
                          const std::function<void(const WalkEntry&)>& visit) {
    zr_mc::tree_walk::walk(root, order, visit);
}

}  // namespace zr_data

// File facts of the shared files store, and the tree walk it uses.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "zr_mc/tree_walk.hpp"

namespace zr_mc::shared_files::detail {

using tree_walk::WalkEntry;
using tree_walk::WalkOrder;

// Every entry below `root`, which is walked only when it is itself a folder, not a link to one.
void walk(const std::filesystem::path& root, WalkOrder order, const std::function<void(const WalkEntry&)>& visit);

// A path's own metadata (a link is not followed), and the metadata of what it names.
std::optional<struct stat> own_status(const std::filesystem::path& path);
std::optional<struct stat> followed_status(const std::filesystem::path& path);
bool is_link(const std::filesystem::path& path);
bool is_folder(const std::filesystem::path& path);  // following links
std::chrono::system_clock::time_point modified(const struct stat& info);

}  // namespace zr_mc::shared_files::detail

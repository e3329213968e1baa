// The tree walk of the shared files store: links are never followed, unreadable entries are
// passed over, and an explicit stack takes any depth.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

namespace zr_mc::shared_files::detail {

enum class WalkOrder { ParentsFirst, ContentsFirst };

struct WalkEntry {
    std::filesystem::path path;
    std::filesystem::file_type type;  // the entry's own type
};

// Every entry below `root` (the root itself excluded).
void walk(const std::filesystem::path& root, WalkOrder order, const std::function<void(const WalkEntry&)>& visit);

// A path's own metadata (a link is not followed), and the metadata of what it names.
std::optional<struct stat> own_status(const std::filesystem::path& path);
std::optional<struct stat> followed_status(const std::filesystem::path& path);
bool is_link(const std::filesystem::path& path);
bool is_folder(const std::filesystem::path& path);  // following links
std::chrono::system_clock::time_point modified(const struct stat& info);

}  // namespace zr_mc::shared_files::detail

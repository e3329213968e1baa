#include "walk.hpp"

#include <sys/stat.h>

namespace zr_mc::shared_files::detail {
namespace fs = std::filesystem;

std::optional<struct stat> own_status(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return info;
}

std::optional<struct stat> followed_status(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return info;
}

bool is_link(const fs::path& path) {
    auto info = own_status(path);
    return info && S_ISLNK(info->st_mode);
}

bool is_folder(const fs::path& path) {
    auto info = followed_status(path);
    return info && S_ISDIR(info->st_mode);
}

std::chrono::system_clock::time_point modified(const struct stat& info) {
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
}

void walk(const fs::path& root, WalkOrder order, const std::function<void(const WalkEntry&)>& visit) {
    auto info = own_status(root);
    if (info && S_ISDIR(info->st_mode)) tree_walk::walk(root, order, visit);
}

}  // namespace zr_mc::shared_files::detail

#include "walk.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <string_view>
#include <vector>

namespace zr_mc::shared_files::detail {
namespace fs = std::filesystem;

namespace {

fs::file_type own_type(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return fs::file_type::not_found;
    if (S_ISDIR(info.st_mode))
        return fs::file_type::directory;
    if (S_ISREG(info.st_mode))
        return fs::file_type::regular;
    if (S_ISLNK(info.st_mode))
        return fs::file_type::symlink;
    return fs::file_type::unknown;
}

}  // namespace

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
    struct Frame {
        WalkEntry entry;
        bool expanded;
    };
    std::vector<Frame> stack;
    auto push_children = [&](const fs::path& folder) {
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr)
            return;
        std::vector<Frame> children;
        while (auto* item = ::readdir(dir)) {
            std::string_view name(item->d_name);
            if (name == "." || name == "..")
                continue;
            auto path = folder / std::string(name);
            auto type = own_type(path);
            if (type != fs::file_type::not_found)
                children.push_back({{std::move(path), type}, false});
        }
        ::closedir(dir);
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            stack.push_back(std::move(*child));
    };
    if (own_type(root) != fs::file_type::directory)
        return;
    push_children(root);
    while (!stack.empty()) {
        Frame frame = std::move(stack.back());
        stack.pop_back();
        if (frame.entry.type != fs::file_type::directory) {
            visit(frame.entry);
        } else if (order == WalkOrder::ParentsFirst) {
            visit(frame.entry);
            push_children(frame.entry.path);
        } else if (frame.expanded) {
            visit(frame.entry);
        } else {
            auto path = frame.entry.path;
            frame.expanded = true;
            stack.push_back(std::move(frame));
            push_children(path);
        }
    }
}

}  // namespace zr_mc::shared_files::detail

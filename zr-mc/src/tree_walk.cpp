#include "zr_mc/tree_walk.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <string_view>
#include <vector>

namespace zr_mc::tree_walk {
namespace fs = std::filesystem;

namespace {

fs::file_type type_of(mode_t mode) {
    if (S_ISDIR(mode)) return fs::file_type::directory;
    if (S_ISREG(mode)) return fs::file_type::regular;
    if (S_ISLNK(mode)) return fs::file_type::symlink;
    if (S_ISFIFO(mode)) return fs::file_type::fifo;
    if (S_ISSOCK(mode)) return fs::file_type::socket;
    if (S_ISBLK(mode)) return fs::file_type::block;
    if (S_ISCHR(mode)) return fs::file_type::character;
    return fs::file_type::unknown;
}

}  // namespace

void walk(const fs::path& root, WalkOrder order, const std::function<void(const WalkEntry&)>& visit) {
    struct Frame {
        WalkEntry entry;
        bool expanded;
    };
    std::vector<Frame> stack;
    auto push_children = [&](const fs::path& folder) {
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr) return;
        std::vector<Frame> children;
        while (auto* item = ::readdir(dir)) {
            std::string_view name(item->d_name);
            if (name == "." || name == "..") continue;
            auto path = folder / std::string(name);
            struct stat info {};
            if (::lstat(path.c_str(), &info) != 0) continue;  // vanished or unreadable
            auto type = type_of(info.st_mode);
            std::uint64_t size = type == fs::file_type::regular ? static_cast<std::uint64_t>(info.st_size) : 0;
            children.push_back({{std::move(path), type, size}, false});
        }
        ::closedir(dir);
        // Reversed, so that the stack hands them out in listing order.
        for (auto child = children.rbegin(); child != children.rend(); ++child) stack.push_back(std::move(*child));
    };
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

}  // namespace zr_mc::tree_walk

// The tree walk of the shared files store: links are never followed, unreadable entries are
// passed over, and an explicit stack takes any depth.
#pragma once

#include <filesystem>
#include <functional>

namespace zr_mc::shared_files::detail {

enum class WalkOrder { ParentsFirst, ContentsFirst };

struct WalkEntry {
    std::filesystem::path path;
    std::filesystem::file_type type;  // the entry's own type
};

// Every entry below `root` (the root itself excluded).
void walk(const std::filesystem::path& root, WalkOrder order, const std::function<void(const WalkEntry&)>& visit);

}  // namespace zr_mc::shared_files::detail

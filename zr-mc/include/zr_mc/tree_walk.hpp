// A walk over a folder tree that never follows links, passes over entries that vanish or
// cannot be read, and takes any depth (an explicit stack, not recursion).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace zr_mc::tree_walk {

enum class WalkOrder { ParentsFirst, ContentsFirst };

struct WalkEntry {
    std::filesystem::path path;
    std::filesystem::file_type type;  // the entry's own type: links are not followed
    std::uint64_t size;               // regular files: the size the entry reports, else 0
};

// Every readable entry below `root` (the root itself excluded), in listing order within a
// folder; a folder is handed over before its contents (ParentsFirst) or after them.
void walk(const std::filesystem::path& root, WalkOrder order, const std::function<void(const WalkEntry&)>& visit);

}  // namespace zr_mc::tree_walk

#include <dirent.h>
#include <cstdio>
#include <cstdlib>
#include <signal.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "zr_desktop/process.hpp"
#include "process_table.hpp"

namespace zr_desktop {
namespace {

// The parent of each process in the system's process table.
std::multimap<std::uint32_t, std::uint32_t> children_by_parent() {
    std::multimap<std::uint32_t, std::uint32_t> children;
    for (const auto& row : process_table()) children.emplace(row.parent, row.pid);
    return children;
}

}  // namespace

std::size_t close_process_tree(std::uint32_t pid) {
    if (pid == 0) return 0;
    const auto children = children_by_parent();
    std::vector<std::uint32_t> tree{pid};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        auto [first, last] = children.equal_range(tree[i]);
        for (auto it = first; it != last; ++it) tree.push_back(it->second);
    }
    std::size_t reached = 0;
    for (auto member : tree)
        if (::kill(static_cast<pid_t>(member), SIGTERM) == 0) ++reached;
    return reached;
}

}  // namespace zr_desktop

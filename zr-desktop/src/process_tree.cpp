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

namespace zr_desktop {
namespace {

// The parent of each process in the system's process table.
std::multimap<std::uint32_t, std::uint32_t> children_by_parent() {
    std::multimap<std::uint32_t, std::uint32_t> children;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return children;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || pid == 0) continue;
        std::ifstream in(std::string("/proc/") + entry->d_name + "/stat");
        std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The command name is in parentheses and may hold spaces or ")": read after the last ")".
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        unsigned long parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %lu", &state, &parent) == 2)
            children.emplace(static_cast<std::uint32_t>(parent), static_cast<std::uint32_t>(pid));
    }
    ::closedir(proc);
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

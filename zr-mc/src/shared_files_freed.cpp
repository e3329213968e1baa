#include "zr_mc/shared_files_freed.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace zr_mc::shared_files {
namespace {
std::uint64_t add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}
}  // namespace

std::uint64_t freed_bytes(const FreedCandidates& candidates, std::span<const std::string> selected) {
    std::unordered_set<std::string_view> chosen(selected.begin(), selected.end());
    std::uint64_t sum = 0;
    for (const auto& item : candidates.items)
        if (chosen.contains(item.id)) sum = add(sum, item.bytes);
    for (const auto& group : candidates.groups)
        if (std::all_of(group.ids.begin(), group.ids.end(), [&](const std::string& id) { return chosen.contains(id); }))
            sum = add(sum, group.bytes);
    return sum;
}

std::uint64_t total_freed_bytes(const FreedCandidates& candidates) {
    std::vector<std::string> all;
    all.reserve(candidates.items.size());
    for (const auto& item : candidates.items) all.push_back(item.id);
    return freed_bytes(candidates, all);
}

}  // namespace zr_mc::shared_files

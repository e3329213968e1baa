// The bytes a cleanup of unused shared files frees: the chosen items' own bytes, plus the
// bytes of every group whose items are all chosen (files hard-linked into all of them).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zr_mc::shared_files {

// What the sum reads of the scan's items and groups.
struct FreedItem {
    std::string id;
    std::uint64_t bytes = 0;
};
struct FreedGroup {
    std::vector<std::string> ids;
    std::uint64_t bytes = 0;
};
struct FreedCandidates {
    std::vector<FreedItem> items;
    std::vector<FreedGroup> groups;
};

std::uint64_t freed_bytes(const FreedCandidates& candidates, std::span<const std::string> selected);
// Every item chosen: each item's bytes and every group whose ids are all items.
std::uint64_t total_freed_bytes(const FreedCandidates& candidates);

}  // namespace zr_mc::shared_files

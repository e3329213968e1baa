#include "zr_mc/shared_files.hpp"

#include <algorithm>
#include <charconv>

namespace zr_mc::shared_files {

namespace {

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Pieces between separators; empty pieces count.
std::vector<std::string_view> pieces(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || !is_ascii_alnum(text[i])) {
            out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

std::uint64_t piece_number(std::string_view piece) {
    if (piece.empty() || !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    return ec == std::errc{} && end == piece.data() + piece.size() ? value : 0;
}

}  // namespace

int compare_versions(std::string_view left, std::string_view right) {
    auto a = pieces(left);
    auto b = pieces(right);
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        auto x = piece_number(a[i]);
        auto y = piece_number(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
        if (auto order = a[i].compare(b[i]); order != 0)
            return order < 0 ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

void sort_items(std::vector<SharedItem>& items) {
    std::sort(items.begin(), items.end(), [](const SharedItem& a, const SharedItem& b) { return a.id < b.id; });
    std::stable_sort(items.begin(), items.end(), [](const SharedItem& a, const SharedItem& b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (a.java_major != b.java_major) {
            if (!a.java_major || !b.java_major)
                return a.java_major.has_value();
            return *a.java_major > *b.java_major;
        }
        if (auto order = compare_versions(a.minecraft.value_or(""), b.minecraft.value_or("")); order != 0)
            return order > 0;
        return compare_versions(a.name, b.name) > 0;
    });
}

std::uint64_t bytes_freed_by(const std::vector<SharedItem>& items, const std::vector<SharedGroup>& groups,
                             const std::vector<std::string>& ids) {
    std::set<std::string_view> chosen(ids.begin(), ids.end());
    // Saturating: a damaged scan must not wrap the sum the page shows.
    auto add = [](std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; };
    std::uint64_t freed = 0;
    for (const auto& item : items)
        if (chosen.contains(item.id))
            freed = add(freed, item.bytes);
    for (const auto& group : groups)
        if (std::all_of(group.items.begin(), group.items.end(), [&](const std::string& id) { return chosen.contains(id); }))
            freed = add(freed, group.bytes);
    return freed;
}

std::uint64_t total_freed_bytes(const std::vector<SharedItem>& items, const std::vector<SharedGroup>& groups) {
    std::vector<std::string> all;
    all.reserve(items.size());
    for (const auto& item : items) all.push_back(item.id);
    return bytes_freed_by(items, groups, all);
}

}  // namespace zr_mc::shared_files

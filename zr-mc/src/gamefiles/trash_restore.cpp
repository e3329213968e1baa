// Bringing items back out of the launcher trash, and measuring it.
#include <sys/random.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "zr_log/log.hpp"
#include "zr_mc/gamefiles/trash.hpp"

namespace zr_mc::gamefiles {

namespace fs = std::filesystem;

namespace {

bool exists_here(const fs::path& path) {
    std::error_code error;
    auto status = fs::symlink_status(path, error);
    return !error && status.type() != fs::file_type::not_found;
}

std::string random_uuid_text() {
    std::uint8_t bytes[16] = {};
    for (std::size_t filled = 0; filled < sizeof bytes;) {
        auto got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got > 0) filled += static_cast<std::size_t>(got);
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

// Whether `path` lies strictly below `root`, both lexically normal and absolute.
bool strictly_below(const fs::path& root, const fs::path& path) {
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // a trailing separator
        if (p == path.end() || *r != *p) return false;
    }
    for (; p != path.end(); ++p)
        if (!p->empty()) return true;
    return false;
}

// The place with every link of its existing part resolved.
fs::path resolved(const fs::path& place) {
    std::error_code error;
    auto real = fs::weakly_canonical(place, error);
    return error ? place.lexically_normal() : real;
}

// A restore writes only below the launcher's own folders, outside the trash, however the
// record names the place and wherever links inside those folders lead.
bool place_allowed(const fs::path& place, std::span<const fs::path> roots, const fs::path& trash) {
    if (!place.is_absolute()) return false;
    auto normal = place.lexically_normal();
    for (const auto& part : normal)
        if (part == "..") return false;
    auto real = resolved(normal);
    auto real_trash = resolved(trash);
    if (strictly_below(real_trash, real) || real == real_trash) return false;
    return std::any_of(roots.begin(), roots.end(), [&](const fs::path& root) {
        if (root.empty() || !root.is_absolute()) return false;
        return strictly_below(root.lexically_normal(), normal) && strictly_below(resolved(root), real);
    });
}

bool plain_relative(const fs::path& relative) {
    if (relative.empty() || relative.has_root_path()) return false;
    for (const auto& part : relative) {
        auto name = part.string();
        if (name.empty() || name == ".." || name.starts_with('.')) return false;
    }
    return true;
}

std::expected<trash::TrashEntry, Error> read_item(const fs::path& item_folder) {
    if (auto entry = trash::read_trash_entry(item_folder)) return *entry;
    return std::unexpected(Error::not_found("trash item " + item_folder.string()));
}

std::expected<void, Error> make_parent(const fs::path& place) {
    auto parent = place.parent_path();
    if (parent.empty()) return {};
    std::error_code error;
    fs::create_directories(parent, error);
    if (error) return std::unexpected(Error::io(parent, error));
    return {};
}

void remove_item_folder(const fs::path& item_folder) {
    std::error_code error;
    fs::remove_all(item_folder, error);
    if (error)
        ZR_DEBUG("zr_mc::gamefiles::trash", "a restored trash item's folder stays", {"folder", item_folder},
                 {"error", error.message()});
}

}  // namespace

fs::path free_path(const fs::path& wanted, bool whole_name) {
    if (!exists_here(wanted)) return wanted;
    auto name = wanted.filename().string();
    std::string stem = name, extension;
    auto dot = name.rfind('.');
    if (!whole_name && dot != std::string::npos && dot != 0) {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
    auto folder = wanted.parent_path();
    for (int number = 2; number <= 9999; ++number) {
        auto candidate = folder / (stem + " (" + std::to_string(number) + ")" + extension);
        if (!exists_here(candidate)) return candidate;
    }
    return folder / (stem + " (" + random_uuid_text() + ")" + extension);
}

}  // namespace zr_mc::gamefiles

namespace zr_mc::gamefiles::trash {

namespace fs = std::filesystem;

std::expected<TrashEntry, Error> restore_trashed_instance(const fs::path& item_folder, const fs::path& target) {
    auto entry = read_item(item_folder);
    if (!entry) return std::unexpected(entry.error());
    auto source = item_folder / "item" / entry->file_name;
    std::error_code error;
    {
        fs::directory_iterator listing(target, error);
        if (!error && listing == fs::directory_iterator()) {
            fs::remove(target, error);
            if (error) return std::unexpected(Error::io(target, error));
        }
    }
    if (auto made = make_parent(target); !made) return std::unexpected(made.error());
    if (auto moved = move_dir(source, target); !moved) return std::unexpected(moved.error());
    remove_item_folder(item_folder);
    return entry;
}

std::expected<fs::path, Error> restore_trashed_item(const fs::path& item_folder,
                                                    const std::optional<fs::path>& data_dir,
                                                    std::span<const fs::path> instance_folders) {
    auto entry = read_item(item_folder);
    if (!entry) return std::unexpected(entry.error());
    auto source = item_folder / "item" / entry->file_name;
    std::error_code error;
    const bool is_folder = fs::is_directory(source, error);

    fs::path wanted = entry->original_path;
    if (data_dir && entry->relative_path && plain_relative(fs::path(*entry->relative_path)))
        wanted = *data_dir / *entry->relative_path;

    std::vector<fs::path> roots(instance_folders.begin(), instance_folders.end());
    if (data_dir) roots.push_back(*data_dir);
    if (!place_allowed(wanted, roots, item_folder.parent_path())) {
        ZR_WARN("zr_mc::gamefiles::trash", "a trash item names a place outside the launcher's folders",
                {"folder", item_folder}, {"place", wanted});
        return std::unexpected(
            Error::invalid_data("trash item " + item_folder.string() + " names a place outside the launcher's folders"));
    }

    auto place = free_path(wanted, is_folder);
    if (auto made = make_parent(place); !made) return std::unexpected(made.error());
    if (auto moved = move_dir(source, place); !moved) return std::unexpected(moved.error());
    remove_item_folder(item_folder);
    return place;
}

std::expected<TrashTotals, Error> measure_trash(const fs::path& trash) {
    TrashTotals totals;
    std::error_code error;
    fs::directory_iterator listing(trash, error);
    if (error) {
        if (error == std::errc::no_such_file_or_directory) return totals;
        return std::unexpected(Error::io(trash, error));
    }
    for (; listing != fs::directory_iterator(); listing.increment(error)) {
        if (error) break;
        auto entry = read_trash_entry(listing->path());
        if (!entry) continue;
        ++totals.items;
        if (__builtin_add_overflow(totals.bytes, entry->size, &totals.bytes))
            totals.bytes = std::numeric_limits<std::uint64_t>::max();
        if (!totals.oldest_ms || entry->deleted_at_ms < *totals.oldest_ms) totals.oldest_ms = entry->deleted_at_ms;
    }
    return totals;
}

}  // namespace zr_mc::gamefiles::trash

#include "zr_mc/shared_files.hpp"

#include "walk.hpp"
#include <zr_log/log.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zr_mc::shared_files {
namespace fs = std::filesystem;
using detail::is_link;

namespace {

constexpr std::string_view log_target = "zr_mc::shared_files";

std::error_code last_error() { return {errno, std::system_category()}; }

bool exists_unfollowed(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Removes a tree without following links: a link is removed itself, never what it names.
std::error_code remove_tree_once(const fs::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return errno == ENOENT ? std::error_code{} : last_error();
    if (!S_ISDIR(info.st_mode))
        return ::unlink(folder.c_str()) == 0 || errno == ENOENT ? std::error_code{} : last_error();
    std::error_code first;
    detail::walk(folder, detail::WalkOrder::ContentsFirst, [&](const detail::WalkEntry& entry) {
        int rc = entry.type == fs::file_type::directory ? ::rmdir(entry.path.c_str()) : ::unlink(entry.path.c_str());
        if (rc != 0 && errno != ENOENT && !first)
            first = last_error();
    });
    if (::rmdir(folder.c_str()) != 0 && errno != ENOENT && !first)
        first = last_error();
    return first;
}

// Whether `path` lies below `root`, judged on the names alone.
bool inside(const fs::path& root, const fs::path& path) {
    auto base = root.lexically_normal();
    auto target = path.lexically_normal();
    auto relative = target.lexically_relative(base);
    return !relative.empty() && *relative.begin() != ".." && *relative.begin() != "." && relative.is_relative();
}

// Moves a folder aside in its own parent, then removes it.
std::expected<void, std::string> bury_and_remove(const fs::path& folder) {
    auto parent = folder.parent_path();
    auto name = folder.filename().string();
    if (parent.empty() || name.empty() || name == "." || name == "..")
        return std::unexpected(std::string("no folder name"));
    std::optional<fs::path> buried;
    for (int n = 0; n <= 99 && !buried; ++n) {
        auto candidate = parent / ("." + name + ".gone" + (n == 0 ? std::string() : std::to_string(n)));
        if (!exists_unfollowed(candidate))
            buried = candidate;
    }
    if (!buried)
        return std::unexpected(std::string("too many buried folders"));
    if (::rename(folder.c_str(), buried->c_str()) != 0) {
        if (errno == ENOENT)
            return {};
        return std::unexpected(last_error().message());
    }
    if (auto removed = remove_folder_tree(*buried); !removed)
        return std::unexpected(removed.error().message());
    return {};
}

}  // namespace

bool is_buried_name(std::string_view name) {
    if (!name.starts_with('.'))
        return false;
    auto at = name.rfind(".gone");
    if (at == std::string_view::npos)
        return false;
    auto rest = name.substr(at + 5);
    return std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::expected<void, std::error_code> remove_folder_tree(const fs::path& folder) {
    auto first = remove_tree_once(folder);
    if (!first)
        return {};
    if (!remove_tree_once(folder))
        return {};
    return std::unexpected(first);
}

void sweep_buried(const fs::path& root) {
    for (const char* top : {"versions", "runtimes", "natives"}) {
        auto folder = root / top;
        if (is_link(folder))
            continue;
        for (const auto& entry : list_entries(folder)) {
            if (!is_buried_name(entry.name) || is_link(entry.path))
                continue;
            struct stat info {};
            if (::lstat(entry.path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                continue;
            if (auto removed = remove_folder_tree(entry.path); !removed)
                ZR_DEBUG(log_target, "a buried folder stays for now", {"path", entry.path},
                         {"error", removed.error().message()});
        }
    }
}

void prune_empty_folders(const fs::path& root) {
    for (const auto& start : {root / "libraries", root / "assets" / "objects", root / "assets" / "virtual"}) {
        bool linked = false;
        for (auto folder = start; inside(root, folder); folder = folder.parent_path())
            linked = linked || is_link(folder);
        if (linked)
            continue;
        std::vector<fs::path> folders;
        detail::walk(start, detail::WalkOrder::ContentsFirst, [&](const detail::WalkEntry& entry) {
            if (entry.type == fs::file_type::directory)
                folders.push_back(entry.path);
        });
        for (const auto& folder : folders)
            ::rmdir(folder.c_str());  // only an empty folder goes; the others stay silently
    }
}

std::expected<RemovalStats, Error> delete_chosen(const fs::path& root, const SharedScan& scan,
                                                 const std::vector<std::string>& ids,
                                                 const std::function<bool()>& stopped,
                                                 const RemovalProgress& progress) {
    std::set<std::string_view> wanted(ids.begin(), ids.end());
    std::vector<const SharedItem*> chosen;
    for (const auto& item : scan.items)
        if (wanted.contains(item.id))
            chosen.push_back(&item);
    std::uint64_t total = 0;
    for (const auto* item : chosen)
        total += std::max<std::uint64_t>(item->files, 1);
    if (progress)
        progress(0, total);

    RemovalStats stats;
    std::uint64_t done = 0;
    std::set<std::string> deleted;
    for (const auto* item : chosen) {
        std::uint64_t kept_bytes = 0;
        bool whole = true;
        if (auto found = scan.targets.find(item->id); found != scan.targets.end()) {
            for (const auto& target : found->second) {
                if (stopped && stopped())
                    return std::unexpected(Error::cancelled());
                std::expected<void, std::string> outcome;
                if (!inside(root, target.path)) {
                    // A target is always below the store; anything else is never touched.
                    outcome = std::unexpected(std::string("outside the game files folder"));
                } else if (target.is_folder) {
                    outcome = bury_and_remove(target.path);
                } else if (::unlink(target.path.c_str()) != 0 && errno != ENOENT) {
                    outcome = std::unexpected(last_error().message());
                }
                if (outcome) {
                    stats.removed += target.files;
                } else {
                    stats.failed += std::max<std::uint64_t>(target.files, 1);
                    kept_bytes += target.bytes;
                    whole = false;
                    ZR_DEBUG(log_target, "kept a shared file in use", {"path", target.path}, {"error", outcome.error()});
                }
                done += std::max<std::uint64_t>(target.files, 1);
                if (progress)
                    progress(std::min(done, total), total);
            }
        }
        stats.freed += item->bytes > kept_bytes ? item->bytes - kept_bytes : 0;
        if (whole)
            deleted.insert(item->id);
    }
    for (const auto& group : scan.groups)
        if (std::all_of(group.items.begin(), group.items.end(), [&](const std::string& id) { return deleted.contains(id); }))
            stats.freed += group.bytes;
    prune_empty_folders(root);
    if (progress)
        progress(total, total);
    ZR_INFO(log_target, "deleted unused shared files", {"items", chosen.size()}, {"freed", stats.freed},
            {"removed", stats.removed}, {"failed", stats.failed});
    return stats;
}

}  // namespace zr_mc::shared_files

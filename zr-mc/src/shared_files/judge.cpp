#include "zr_mc/shared_files.hpp"

#include "walk.hpp"

#include <zr_json/json.hpp>
#include <zr_json/strict.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace zr_mc::shared_files {
namespace fs = std::filesystem;
using detail::followed_status;
using detail::is_folder;
using detail::is_link;
using detail::modified;
using detail::own_status;

namespace {

std::string normalise_relative_path(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    auto first = path.find_first_not_of('/');
    return first == std::string::npos ? std::string() : path.substr(first);
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The leading run of digits as a number; nothing when empty or too large.
std::optional<std::uint32_t> java_major_from_version(std::string_view text) {
    std::uint64_t value = 0;
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        value = value * 10 + static_cast<std::uint64_t>(text[digits] - '0');
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> component_major_version(std::string_view component) {
    static constexpr std::pair<std::string_view, std::uint32_t> known[] = {
        {"jre-legacy", 8},          {"java-runtime-alpha", 16},          {"java-runtime-beta", 17},
        {"java-runtime-gamma", 17}, {"java-runtime-gamma-snapshot", 17}, {"java-runtime-delta", 21},
        {"java-runtime-epsilon", 25}};
    for (auto [name, major] : known)
        if (name == component)
            return major;
    return std::nullopt;
}

// The Java version a runtime folder's markers name, one platform folder after another.
std::optional<std::uint32_t> runtime_java_major(const fs::path& folder, std::string_view component) {
    for (const auto& platform : list_entries(folder)) {
        std::ifstream in(platform.path / ".zorvanta-runtime.json", std::ios::binary);
        if (!in)
            continue;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto document = zr_json::parse_strict(text);
        if (!document || !document->is_object())
            continue;
        auto found = document->find("version");
        if (found == document->end())
            continue;
        auto version = zr_json::read_string(*found);
        if (!version)
            continue;
        std::string_view value = *version;
        auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
        while (!value.empty() && space(value.front()))
            value.remove_prefix(1);
        while (!value.empty() && space(value.back()))
            value.remove_suffix(1);
        while (!value.empty() && value.front() == '"')
            value.remove_prefix(1);
        while (!value.empty() && value.back() == '"')
            value.remove_suffix(1);
        if (value.starts_with("1."))
            value.remove_prefix(2);
        if (auto major = java_major_from_version(value); major && *major != 0)
            return major;
    }
    return component_major_version(component);
}

// Whether `folder` is a leading part (whole components) of `path`.
bool leads(const fs::path& folder, const fs::path& path) {
    auto f = folder.lexically_normal();
    auto p = path.lexically_normal();
    auto fi = f.begin();
    auto pi = p.begin();
    for (; fi != f.end(); ++fi, ++pi) {
        if (fi->empty() && std::next(fi) == f.end())
            break;  // a trailing separator
        if (pi == p.end() || *fi != *pi)
            return false;
    }
    return true;
}

void add_pooled_item(SharedScan& scan, std::string id, SharedKind kind, std::vector<SharedTarget> targets) {
    if (targets.empty())
        return;
    SharedItem item;
    item.id = id;
    item.kind = kind;
    for (const auto& target : targets) {
        item.bytes += target.bytes;
        item.files += target.files;
    }
    std::erase_if(scan.items, [&](const SharedItem& existing) { return existing.id == id; });
    scan.items.push_back(std::move(item));
    scan.targets[id] = std::move(targets);
}

SharedItem* item_with_id(SharedScan& scan, std::string_view id) {
    for (auto& item : scan.items)
        if (item.id == id)
            return &item;
    return nullptr;
}

}  // namespace

NameClass classify_version_name(std::string_view name, const std::optional<std::string>& parent) {
    auto fabric_like = [&](LoaderKind kind, std::string_view rest) {
        NameClass out{kind, std::nullopt, std::nullopt};
        if (parent) {
            auto suffix = "-" + *parent;
            if (rest.ends_with(suffix))
                out.loader_version = std::string(rest.substr(0, rest.size() - suffix.size()));
            out.minecraft = *parent;
        } else if (auto dash = rest.rfind('-'); dash != std::string_view::npos) {
            out.loader_version = std::string(rest.substr(0, dash));
            out.minecraft = std::string(rest.substr(dash + 1));
        } else {
            out.loader_version = std::string(rest);
        }
        return out;
    };
    if (name.starts_with("fabric-loader-"))
        return fabric_like(LoaderKind::Fabric, name.substr(14));
    if (name.starts_with("quilt-loader-"))
        return fabric_like(LoaderKind::Quilt, name.substr(13));
    if (name.starts_with("neoforge-"))
        return {LoaderKind::NeoForge, std::string(name.substr(9)), parent};
    for (auto [marker, kind] : {std::pair<std::string_view, LoaderKind>{"-neoforge-", LoaderKind::NeoForge},
                                std::pair<std::string_view, LoaderKind>{"-forge-", LoaderKind::Forge}}) {
        if (auto at = name.find(marker); at != std::string_view::npos)
            return {kind, std::string(name.substr(at + marker.size())), std::string(name.substr(0, at))};
    }
    return {};
}

SharedScan judge_unused(const fs::path& root, const StoreUse& use, const ScanContext& context) {
    SharedScan scan;
    scan.complete = use.complete;
    auto parent_of = [&](const std::string& name) -> std::optional<std::string> {
        if (auto found = use.inherits_from.find(name); found != use.inherits_from.end())
            return found->second;
        return std::nullopt;
    };

    // The version folders, by name; names that are not UTF-8 or begin with "." are not judged.
    const auto versions = root / "versions";
    std::map<std::string, fs::path> version_folders;
    for (const auto& entry : list_entries(versions)) {
        if (entry.name.starts_with('.') || entry.path.filename().string() != entry.name || !is_folder(entry.path))
            continue;
        version_folders.emplace(entry.name, entry.path);
    }

    // Game versions and loader profiles.
    if (!is_link(versions)) {
        for (const auto& [name, folder] : version_folders) {
            if (is_link(folder) || use.versions.contains(name) || is_recent(newest_mtime(folder), context))
                continue;
            auto size = folder_size(folder);
            auto parent = parent_of(name);
            auto named = classify_version_name(name, parent);
            SharedItem item;
            item.id = "version:" + name;
            item.kind = named.loader || parent ? SharedKind::LoaderProfile : SharedKind::GameVersion;
            item.name = name;
            if (parent)
                item.minecraft = parent;
            else if (named.loader)
                item.minecraft = named.minecraft;
            else if (item.kind == SharedKind::GameVersion)
                item.minecraft = name;
            item.loader = named.loader;
            item.loader_version = named.loader_version;
            item.bytes = size.bytes;
            item.files = size.files;
            scan.items.push_back(item);
            scan.targets[item.id] = {{folder, size.files, size.bytes, true}};
        }
    }

    // Native library folders "<version>-<10 hex digits>" go with their version.
    std::vector<SharedTarget> orphans;
    const auto natives = root / "natives";
    if (!is_link(natives)) {
        for (const auto& entry : list_entries(natives)) {
            if (entry.name.starts_with('.') || is_link(entry.path) || !is_folder(entry.path) ||
                is_recent(newest_mtime(entry.path), context))
                continue;
            auto dash = entry.name.rfind('-');
            if (dash == std::string::npos || dash == 0)
                continue;
            auto key = std::string_view(entry.name).substr(dash + 1);
            if (key.size() != 10 || !std::all_of(key.begin(), key.end(), is_hex))
                continue;
            auto version = entry.name.substr(0, dash);
            if (use.versions.contains(version))
                continue;
            auto size = folder_size(entry.path);
            SharedTarget target{entry.path, size.files, size.bytes, true};
            if (auto* item = item_with_id(scan, "version:" + version)) {
                item->bytes += size.bytes;
                item->files += size.files;
                scan.targets[item->id].push_back(target);
            } else if (!version_folders.contains(version)) {
                orphans.push_back(target);
            }
        }
    }

    if (scan.complete) {
        // Java runtimes no used version names and no running Java lives in.
        const auto runtimes = root / "runtimes";
        if (!is_link(runtimes)) {
            for (const auto& entry : list_entries(runtimes)) {
                if (entry.name.starts_with('.') || is_link(entry.path) || !is_folder(entry.path))
                    continue;
                bool in_use = use.runtime_components.contains(entry.name) ||
                              std::any_of(context.java_in_use.begin(), context.java_in_use.end(),
                                          [&](const fs::path& java) { return leads(entry.path, java); });
                if (in_use || is_recent(newest_mtime(entry.path), context))
                    continue;
                auto size = folder_size(entry.path);
                SharedItem item;
                item.id = "runtime:" + entry.name;
                item.kind = SharedKind::JavaRuntime;
                item.name = entry.name;
                item.java_major = runtime_java_major(entry.path, entry.name);
                item.bytes = size.bytes;
                item.files = size.files;
                scan.items.push_back(item);
                scan.targets[item.id] = {{entry.path, size.files, size.bytes, true}};
            }
        }

        // Library files no used version names, with the native folders left without a version.
        const auto libraries = root / "libraries";
        std::vector<SharedTarget> unused_libraries;
        if (!is_link(libraries)) {
            detail::walk(libraries, detail::WalkOrder::ParentsFirst, [&](const detail::WalkEntry& entry) {
                if (entry.type != fs::file_type::regular)
                    return;
                auto relative = normalise_relative_path(entry.path.lexically_relative(libraries).generic_string());
                if (use.library_paths.contains(relative))
                    return;
                auto info = own_status(entry.path);
                if (!info || is_recent(modified(*info), context))
                    return;
                unused_libraries.push_back({entry.path, 1, static_cast<std::uint64_t>(info->st_size), false});
            });
        }
        orphans.insert(orphans.end(), unused_libraries.begin(), unused_libraries.end());
        add_pooled_item(scan, "libraries", SharedKind::Libraries, std::move(orphans));
        if (auto assets = walk_assets(root, use.asset_indexes, use.log_configs, context))
            add_pooled_item(scan, "assets", SharedKind::Assets, std::move(*assets));
    }

    // Client jars hard-linked into several version folders: their bytes free only when every
    // folder holding them goes.
    std::map<std::uint64_t, std::vector<std::pair<std::string, fs::path>>> jars_by_size;
    for (const auto& [name, folder] : version_folders) {
        auto jar = folder / (name + ".jar");
        if (auto info = followed_status(jar); info && S_ISREG(info->st_mode) && info->st_size > 0)
            jars_by_size[static_cast<std::uint64_t>(info->st_size)].emplace_back(name, jar);
    }
    for (const auto& [size, jars] : jars_by_size) {
        std::vector<bool> placed(jars.size(), false);
        for (std::size_t first = 0; first < jars.size(); ++first) {
            if (placed[first])
                continue;
            std::vector<std::string> cluster = {jars[first].first};
            placed[first] = true;
            for (std::size_t other = first + 1; other < jars.size(); ++other)
                if (!placed[other] && same_file(jars[first].second, jars[other].second)) {
                    placed[other] = true;
                    cluster.push_back(jars[other].first);
                }
            if (cluster.size() < 2)
                continue;
            std::vector<std::string> ids;
            bool whole = true;
            for (const auto& name : cluster) {
                auto* item = item_with_id(scan, "version:" + name);
                if (item) {
                    item->bytes = item->bytes > size ? item->bytes - size : 0;
                    ids.push_back(item->id);
                }
                whole = whole && item && !use.versions.contains(name);
            }
            if (!whole)
                continue;
            std::sort(ids.begin(), ids.end());
            auto same = std::find_if(scan.groups.begin(), scan.groups.end(),
                                     [&](const SharedGroup& group) { return group.items == ids; });
            if (same != scan.groups.end())
                same->bytes += size;
            else
                scan.groups.push_back({ids, size});
        }
    }
    std::sort(scan.groups.begin(), scan.groups.end(),
              [](const SharedGroup& a, const SharedGroup& b) { return a.items < b.items; });
    sort_items(scan.items);
    return scan;
}

}  // namespace zr_mc::shared_files

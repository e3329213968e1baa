#include "zr_mc/shared_files.hpp"

#include "zr_mc/paths.hpp"

#include "walk.hpp"
#include <zr_json/json.hpp>
#include <zr_json/strict.hpp>

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace zr_mc::shared_files {
namespace fs = std::filesystem;
using detail::followed_status;
using detail::is_folder;
using detail::is_link;
using detail::modified;
using detail::own_status;
using Clock = std::chrono::system_clock;

namespace {

// Valid UTF-8 is kept; every other byte becomes U+FFFD.
std::string lossy_name(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        bool ok = length > 0 && i + length <= bytes.size() && !(length > 1 && lead < 0xC2);
        for (std::size_t k = 1; ok && k < length; ++k)
            ok = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
        if (!ok) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(bytes.substr(i, length));
        i += length;
    }
    return out;
}

// One path component from outside: not empty, ".", ".." and without "/", "\" or NUL.
bool safe_component(std::string_view text) {
    return !text.empty() && text != "." && text != ".." && text.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// A relative name from outside joined below `folder`; nothing for an absolute name or one
// with a piece that is not a plain component.
std::optional<fs::path> safe_join_relative(const fs::path& folder, std::string_view name) {
    if (name.find('\0') != std::string_view::npos || name.starts_with('/') || name.starts_with('\\'))
        return std::nullopt;
    fs::path out = folder;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '/' && name[i] != '\\')
            continue;
        auto piece = name.substr(start, i - start);
        start = i + 1;
        if (piece.empty() || piece == ".")
            continue;
        if (!safe_component(piece))
            return std::nullopt;
        out /= std::string(piece);
    }
    return out;
}

enum class Read { Ok, Missing, Failed };

Read read_whole(const fs::path& path, std::string& out) {
    std::error_code error;
    auto status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found)
        return Read::Missing;
    if (error || status.type() != fs::file_type::regular)
        return Read::Failed;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Read::Failed;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.bad() ? Read::Failed : Read::Ok;
}

fs::path index_path(const fs::path& root, const std::string& id) { return root / "assets" / "indexes" / (id + ".json"); }

}  // namespace

std::vector<Entry> list_entries(const fs::path& folder) {
    std::vector<Entry> out;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return out;
    while (auto* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        out.push_back({folder / std::string(name), lossy_name(name)});
    }
    ::closedir(dir);
    return out;
}

std::optional<Clock::time_point> newest_mtime(const fs::path& folder) {
    std::optional<Clock::time_point> newest;
    auto consider = [&](const fs::path& path) {
        if (auto info = own_status(path)) {
            auto time = modified(*info);
            if (!newest || time > *newest)
                newest = time;
        }
    };
    consider(folder);
    detail::walk(folder, detail::WalkOrder::ParentsFirst,
                           [&](const detail::WalkEntry& entry) { consider(entry.path); });
    return newest;
}

FolderSize folder_size(const fs::path& folder) {
    FolderSize size;
    detail::walk(folder, detail::WalkOrder::ParentsFirst, [&](const detail::WalkEntry& entry) {
        if (entry.type != fs::file_type::regular)
            return;
        if (auto info = own_status(entry.path); info && S_ISREG(info->st_mode)) {
            size.bytes += static_cast<std::uint64_t>(info->st_size);
            ++size.files;
        }
    });
    return size;
}

bool is_recent(std::optional<Clock::time_point> time, const ScanContext& context) {
    if (!time)
        return false;
    if (*time > context.now)
        return true;
    return context.now - *time < context.grace;
}

bool same_file(const fs::path& left, const fs::path& right) {
    auto a = followed_status(left);
    auto b = followed_status(right);
    return a && b && a->st_dev == b->st_dev && a->st_ino == b->st_ino;
}

std::expected<std::vector<IndexObject>, std::string> parse_asset_index_objects(std::string_view text) {
    auto document = zr_json::parse_strict(text);
    if (!document)
        return std::unexpected(document.error().message);
    if (!document->is_object())
        return std::unexpected(zr_json::invalid_type(*document, "struct AssetIndex"));
    auto objects = document->find("objects");
    if (objects == document->end())
        return std::unexpected(zr_json::missing_field("objects"));
    if (!objects->is_object())
        return std::unexpected(zr_json::invalid_type(*objects, "a map"));
    std::vector<IndexObject> out;
    for (auto it = objects->begin(); it != objects->end(); ++it) {
        if (!it.value().is_object())
            return std::unexpected(zr_json::invalid_type(it.value(), "struct AssetObject"));
        auto hash = it.value().find("hash");
        if (hash == it.value().end())
            return std::unexpected(zr_json::missing_field("hash"));
        auto text_hash = zr_json::read_string(*hash);
        if (!text_hash)
            return std::unexpected(text_hash.error());
        out.push_back({it.key(), std::move(*text_hash)});
    }
    return out;
}

std::optional<std::vector<SharedTarget>> walk_assets(const fs::path& root,
                                                    const std::unordered_set<std::string>& used_indexes,
                                                    const std::unordered_set<std::string>& used_log_configs,
                                                    const ScanContext& context) {
    const auto assets = root / "assets";
    for (const auto& folder : {assets, assets / "objects", assets / "indexes", assets / "log_configs", assets / "virtual"})
        if (is_link(folder))
            return std::nullopt;

    // What the used versions need; any doubt keeps the whole folder.
    std::unordered_set<std::string> used_hashes;
    for (const auto& id : used_indexes) {
        if (!safe_component(id))
            return std::nullopt;
        std::string text;
        switch (read_whole(index_path(root, id), text)) {
        case Read::Missing:
            continue;  // names no objects
        case Read::Failed:
            return std::nullopt;
        case Read::Ok:
            break;
        }
        auto objects = parse_asset_index_objects(text);
        if (!objects)
            return std::nullopt;
        for (auto& object : *objects)
            used_hashes.insert(std::move(object.hash));
    }

    std::vector<SharedTarget> targets;
    auto single = [&](const fs::path& path) {
        auto info = own_status(path);
        if (!info || !S_ISREG(info->st_mode) || is_recent(modified(*info), context))
            return;
        targets.push_back({path, 1, static_cast<std::uint64_t>(info->st_size), false});
    };

    // Objects: exactly two levels below "objects".
    for (const auto& bucket : list_entries(assets / "objects")) {
        auto info = own_status(bucket.path);
        if (!info || !S_ISDIR(info->st_mode))
            continue;
        for (const auto& object : list_entries(bucket.path)) {
            auto object_info = own_status(object.path);
            if (!object_info || !S_ISREG(object_info->st_mode) || used_hashes.contains(object.name))
                continue;
            single(object.path);
        }
    }
    for (const auto& index : list_entries(assets / "indexes")) {
        if (!index.name.ends_with(".json") || used_indexes.contains(index.name.substr(0, index.name.size() - 5)))
            continue;
        single(index.path);
    }
    for (const auto& config : list_entries(assets / "log_configs")) {
        if (used_log_configs.contains(config.name))
            continue;
        single(config.path);
    }
    for (const auto& copy : list_entries(assets / "virtual")) {
        if (is_link(copy.path))
            continue;
        auto info = followed_status(copy.path);
        if (!info || !S_ISDIR(info->st_mode) || used_indexes.contains(copy.name) ||
            is_recent(newest_mtime(copy.path), context))
            continue;
        auto size = folder_size(copy.path);
        // Copies hard-linked to their objects free nothing when the folder goes.
        std::uint64_t shared = 0;
        std::string text;
        if (safe_component(copy.name) && read_whole(index_path(root, copy.name), text) == Read::Ok) {
            if (auto objects = parse_asset_index_objects(text)) {
                for (const auto& object : *objects) {
                    auto copy_path = safe_join_relative(copy.path, object.name);
                    auto object_path = zr_mc::paths::asset_object_path(root, object.hash);
                    if (!copy_path || !object_path)
                        continue;
                    auto copy_info = followed_status(*copy_path);
                    if (copy_info && same_file(*copy_path, *object_path))
                        shared += static_cast<std::uint64_t>(copy_info->st_size);
                }
            }
        }
        targets.push_back({copy.path, size.files, size.bytes > shared ? size.bytes - shared : 0, true});
    }
    return targets;
}

}  // namespace zr_mc::shared_files

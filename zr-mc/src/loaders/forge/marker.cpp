#include <algorithm>
#include <limits>

#include "text.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/loaders/forge/install.hpp"
#include "zr_mc/paths.hpp"
#include "zr_mc/safe_path.hpp"
#include "zr_net/hash.hpp"
#include "zr_rt/runtime.hpp"

namespace zr_mc::loaders::forge {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Within the marker and its file entries a repeated key makes the file unreadable.
bool marker_refuses(const std::vector<std::string>& path, std::string_view key) {
    const bool top = path.empty();
    const bool entry = path.size() == 2 && path[0] == "files" && path[1] == "[]";
    if (top) return key == "format" || key == "kind" || key == "minecraft" || key == "loader" || key == "files";
    if (entry) return key == "path" || key == "sha1" || key == "size";
    return false;
}

std::optional<std::uint64_t> unsigned_of(const json& object, const char* key, std::uint64_t max) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_number_unsigned()) return std::nullopt;
    auto value = found->get<std::uint64_t>();
    if (value > max) return std::nullopt;
    return value;
}

std::optional<std::string> text_of(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

}  // namespace

std::optional<Marker> parse_marker(std::string_view text) {
    auto value = version::model::parse_json_text(text, marker_refuses);
    if (!value || !value->is_object()) return std::nullopt;
    Marker marker;
    auto format = unsigned_of(*value, "format", std::numeric_limits<std::uint32_t>::max());
    auto kind = text_of(*value, "kind");
    auto minecraft = text_of(*value, "minecraft");
    auto loader = text_of(*value, "loader");
    auto files = value->find("files");
    if (!format || !kind || !minecraft || !loader || files == value->end() || !files->is_array()) return std::nullopt;
    auto word = std::ranges::find(loader_kind_words, *kind);
    if (word == loader_kind_words.end()) return std::nullopt;
    marker.format = static_cast<std::uint32_t>(*format);
    marker.kind = static_cast<LoaderKind>(word - loader_kind_words.begin());
    marker.minecraft = std::move(*minecraft);
    marker.loader = std::move(*loader);
    for (const auto& item : *files) {
        if (!item.is_object()) return std::nullopt;
        auto path = text_of(item, "path");
        auto sha1 = text_of(item, "sha1");
        auto size = unsigned_of(item, "size", std::numeric_limits<std::uint64_t>::max());
        if (!path || !sha1 || !size) return std::nullopt;
        marker.files.push_back({std::move(*path), std::move(*sha1), *size});
    }
    return marker;
}

std::string marker_text(const Marker& marker) {
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const auto& file : marker.files)
        files.push_back(nlohmann::ordered_json{{"path", file.path}, {"sha1", file.sha1}, {"size", file.size}});
    nlohmann::ordered_json value;
    value["format"] = marker.format;
    value["kind"] = loader_kind_words[static_cast<std::size_t>(marker.kind)];
    value["minecraft"] = marker.minecraft;
    value["loader"] = marker.loader;
    value["files"] = std::move(files);
    return value.dump(2);
}

std::expected<void, Error> write_marker(const fs::path& root, std::string_view id, const Marker& marker) {
    auto folder = gamefiles::version_dir(root, id);
    if (!folder) return std::unexpected(folder.error());
    return paths::write_file_atomic(*folder / marker_file_name, marker_text(marker));
}

asio::awaitable<std::optional<Marker>> read_marker(fs::path root, std::string id) {
    auto job = [&root, &id]() -> std::optional<Marker> {
        auto folder = gamefiles::version_dir(root, id);
        if (!folder) return std::nullopt;
        auto bytes = text::read_file(*folder / marker_file_name);
        if (!bytes) return std::nullopt;
        return parse_marker(*bytes);
    };
    co_return co_await zr_rt::spawn_blocking(job);
}

asio::awaitable<bool> verify_marker_files(fs::path root, std::vector<MarkerFile> files, FileCheck mode) {
    // One blocking job checks them all: the files are small in number and mostly checked by size.
    auto job = [&root, &files, mode]() {
        bool all = true;
        for (const auto& file : files) {
            auto target = safe_join_relative(root, file.path);
            if (!target) {
                all = false;
                continue;
            }
            const auto verify = mode == FileCheck::Presence ? zr_net::hash::VerifyMode::Exists
                                : mode == FileCheck::Size   ? zr_net::hash::VerifyMode::Size
                                                            : zr_net::hash::VerifyMode::Full;
            std::optional<zr_net::hash::Checksum> expected;
            if (mode == FileCheck::Full)
                expected = zr_net::hash::Checksum{text::ascii_lower(text::trim(file.sha1)), zr_net::hash::HashKind::Sha1};
            if (!zr_net::hash::file_matches_blocking(*target, file.size, expected, verify)) all = false;
        }
        return all;
    };
    co_return co_await zr_rt::spawn_blocking(job);
}

std::optional<std::string> relative_slash_path(const fs::path& root, const fs::path& path) {
    const auto base = root.has_filename() ? root : root.parent_path();  // a trailing separator makes no difference
    auto path_it = path.begin();
    for (const auto& part : base) {
        if (path_it == path.end() || *path_it != part) return std::nullopt;
        ++path_it;
    }
    std::string relative;
    for (; path_it != path.end(); ++path_it) {
        const auto& part = *path_it;
        if (part.empty() || part == "." || part == ".." || part.has_root_name() || part.has_root_directory())
            return std::nullopt;
        if (!relative.empty()) relative.push_back('/');
        relative += text::replace_invalid_utf8(part.native());
    }
    if (relative.empty()) return std::nullopt;
    return relative;
}

}  // namespace zr_mc::loaders::forge

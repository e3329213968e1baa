#include "zr_mc/safe_path.hpp"

#include <string>

namespace zr_mc {

std::expected<std::string_view, Error> check_component(std::string_view component) {
    if (component.empty() || component == "." || component == ".." ||
        component.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return std::unexpected(Error::invalid_data("unsafe path component `" + std::string(component) + "`"));
    return component;
}

std::expected<std::filesystem::path, Error> safe_join_relative(const std::filesystem::path& folder,
                                                               std::string_view relative) {
    auto refuse = [&] {
        return std::unexpected(Error::invalid_data("unsafe relative path `" + std::string(relative) + "`"));
    };
    if (relative.empty() || relative.find('\0') != std::string_view::npos || relative.front() == '/' ||
        relative.front() == '\\')
        return refuse();
    auto joined = folder;
    bool added = false;
    std::size_t start = 0;
    while (start <= relative.size()) {
        auto end = relative.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = relative.size();
        auto piece = relative.substr(start, end - start);
        start = end + 1;
        if (piece.empty() || piece == ".") continue;
        if (piece == "..") return refuse();
        joined /= std::string(piece);
        added = true;
    }
    if (!added) return refuse();
    return joined;
}

}  // namespace zr_mc

namespace zr_mc::gamefiles {

std::expected<std::filesystem::path, Error> version_dir(const std::filesystem::path& root, std::string_view id) {
    auto checked = check_component(id);
    if (!checked) return std::unexpected(checked.error());
    return root / "versions" / std::string(id);
}

std::filesystem::path libraries_dir(const std::filesystem::path& root) { return root / "libraries"; }

std::expected<std::filesystem::path, Error> library_path(const std::filesystem::path& root, std::string_view relative) {
    return safe_join_relative(libraries_dir(root), relative);
}

}  // namespace zr_mc::gamefiles

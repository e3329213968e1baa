#include "zr_mc/safe_path.hpp"

#include <string>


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

#include "zr_mc/addons/icons.hpp"

#include <algorithm>
#include <string>

namespace zr_mc::addons {

std::optional<std::filesystem::path> cached_project_icon(const std::filesystem::path& icons,
                                                         std::string_view project_id) {
    // The id becomes a file name: only plain letters and digits may reach the disk.
    const bool fit = !project_id.empty() && project_id.size() <= 64 &&
                     std::all_of(project_id.begin(), project_id.end(), [](char c) {
                         return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                     });
    if (!fit) return std::nullopt;
    for (const char* extension : {"png", "webp", "gif", "jpg", "jpeg", "svg"}) {
        auto path = icons / (std::string(project_id) + "." + extension);
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) return path;
    }
    return std::nullopt;
}

}  // namespace zr_mc::addons

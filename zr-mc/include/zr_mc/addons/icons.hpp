// The project icons the content commands cache (data folder's cache/modrinth/icons), one file
// per Modrinth project named by its id.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace zr_mc::addons {

// The first regular file in `icons` named by the project id, a dot and one of "png", "webp",
// "gif", "jpg", "jpeg", "svg" (tried in this order); none for an id that is empty, longer than
// 64 characters or holds anything but ASCII letters and digits, or when none exists. Blocking.
std::optional<std::filesystem::path> cached_project_icon(const std::filesystem::path& icons,
                                                         std::string_view project_id);

}  // namespace zr_mc::addons

// Paths of version folders and libraries, built only through the checked joins of
// checked_paths.hpp, so that nothing named by a version file can leave its folder.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "zr_mc/checked_paths.hpp"
#include "zr_mc/error.hpp"

namespace zr_mc::gamefiles {

// versions/<id> under the data folder; the id passes check_component.
std::expected<std::filesystem::path, Error> version_dir(const std::filesystem::path& root, std::string_view id);
std::filesystem::path libraries_dir(const std::filesystem::path& root);
// A file under libraries/, from a relative path given by a version file or repository layout.
std::expected<std::filesystem::path, Error> library_path(const std::filesystem::path& root, std::string_view relative);

}  // namespace zr_mc::gamefiles

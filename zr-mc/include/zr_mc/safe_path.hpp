// The one gate for names and relative paths that come from outside (version files, asset
// indexes, archives, installer profiles): nothing joined through it can leave its folder.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "zr_mc/error.hpp"

namespace zr_mc {

// Refuses the empty text, "." and "..", and any text holding "/", "\" or NUL
// ("unsafe path component `{}`"); gives the text unchanged otherwise.
std::expected<std::string_view, Error> check_component(std::string_view component);

// Joins a relative path from outside under `folder`: refuses a text holding NUL, beginning
// with "/" or "\", with a piece that is not one plain name (".."), or naming the folder
// itself ("unsafe relative path `{}`"); empty and "." pieces are skipped.
std::expected<std::filesystem::path, Error> safe_join_relative(const std::filesystem::path& folder,
                                                               std::string_view relative);

}  // namespace zr_mc

namespace zr_mc::gamefiles {

// versions/<id> under the data folder; the id passes check_component.
std::expected<std::filesystem::path, Error> version_dir(const std::filesystem::path& root, std::string_view id);
std::filesystem::path libraries_dir(const std::filesystem::path& root);
// A file under libraries/, from a relative path given by a version file or repository layout.
std::expected<std::filesystem::path, Error> library_path(const std::filesystem::path& root, std::string_view relative);

}  // namespace zr_mc::gamefiles

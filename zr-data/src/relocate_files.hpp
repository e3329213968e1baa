// Helpers shared by the relocation sources.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "zr_data/error.hpp"

namespace zr_data::relocate::detail {

// "." dropped, ".." takes the part before it (never above the root); the disk is not touched.
std::filesystem::path lexically_cleaned(const std::filesystem::path& path);
// `path` begins with every component of `prefix`.
bool starts_with_components(const std::filesystem::path& path, const std::filesystem::path& prefix);
// Writes `target` + ".tmp", flushes and closes it, renames it over `target` and flushes the
// folder; a failure removes the temporary file and names it (or the target, for the rename).
std::expected<void, Error> replace_durably(const std::filesystem::path& target, std::string_view bytes);

}  // namespace zr_data::relocate::detail

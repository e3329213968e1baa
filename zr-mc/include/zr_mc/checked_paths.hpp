// Paths built from names that come from outside: checked components and relative paths, and
// the small folder helpers that work on them.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "zr_mc/error.hpp"

namespace zr_mc {

// One path component from outside; refuses "", ".", "..", and any "/", "\" or NUL.
std::expected<std::string, Error> check_component(std::string_view name);

// `root` joined with a relative path from outside ("/" and "\" both separate); refuses a
// leading separator, a NUL and any piece that is not one plain name; "." pieces are skipped.
std::expected<std::filesystem::path, Error> safe_join_relative(const std::filesystem::path& root,
                                                               std::string_view relative);

}  // namespace zr_mc

namespace zr_mc::gamefiles {

// linux + ".next" -> linux.next beside it.
std::filesystem::path sibling_with_suffix(const std::filesystem::path& path, std::string_view suffix);

// Bytes of the files under a folder; unreadable entries count 0. Links are not followed.
std::uint64_t dir_size(const std::filesystem::path& folder);

}  // namespace zr_mc::gamefiles

// Glob patterns over relative paths: `*` within one folder, `**` across folders ("a/**/b"
// also matches "a/b"), `?` one character other than "/"; everything else matches itself.
#pragma once

#include <string_view>

namespace zr_mc::store::glob {

// Whether the whole `path` matches the whole `pattern`, compared character by character
// (UTF-8 sequences count as one character; letter case matters).
bool glob_match(std::string_view pattern, std::string_view path);

}  // namespace zr_mc::store::glob

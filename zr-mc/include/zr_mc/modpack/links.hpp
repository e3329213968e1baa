// The links of an HTML page, as a pack's mod list gives them.
#pragma once

#include "zr_regex/regex.hpp"

namespace zr_mc::modpack {

// `<a ... href="target" ...>text</a>`, any letter case, the text across lines: group 1 is the
// target, group 2 the text. Compiled once per process; null when the pattern does not compile.
const zr_regex::Regex* html_link_re();

}  // namespace zr_mc::modpack

// A place in the launcher that a `zorvanta://` link opens.
#pragma once

#include <string_view>

// `DeepLink` is declared once, by the command schema, with its page form
// ({"kind":"playInstance","id":"abc"}, {"kind":"friend","code":...}, {"kind":"crew","link":...},
// {"kind":"home"}) written by `to_json_text`.
#include "zr_api/types/zr_desktop.link.hpp"

namespace zr_desktop::link {

// 1 to 64 characters of ASCII letters, digits, "-", "." and "_", not "." or "..".
bool is_valid_instance_id(std::string_view id);

}  // namespace zr_desktop::link

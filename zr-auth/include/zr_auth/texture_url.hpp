// Which addresses are the game's skin and cape textures, and the texture id they carry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zr_auth::skins {

// Whether `url` is an http(s) address on the texture host: the same host as the configured
// base address `texture_host`, the same explicit port (a scheme's default port counts as
// none), and no user or password. Any path.
bool is_texture_url(std::string_view url, std::string_view texture_host);

// The lower-case id of a path that is exactly "/texture/" and 1 to 128 hexadecimal digits.
std::optional<std::string> texture_id_from_url(std::string_view url);

}  // namespace zr_auth::skins

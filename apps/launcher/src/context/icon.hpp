// The launcher's 32 by 32 application icon as raw RGBA pixels (straight alpha, top row
// first), given to every window that sets no icon of its own.
#pragma once

#include <array>
#include <cstdint>

#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::context {

inline constexpr std::uint32_t kIconSize = 32;
extern const std::array<std::uint8_t, kIconSize * kIconSize * 4> kWindowIconPixels;

zr_shell::WindowIcon window_icon();

}  // namespace zorvanta_launcher_lib::context

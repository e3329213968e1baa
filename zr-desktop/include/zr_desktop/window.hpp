// The main window's size at its very first start.
#pragma once

#include <cstdint>
#include <utility>

namespace zr_desktop {

// From the screen's logical size; (1200, 712) when the screen size is unusable.
std::pair<std::uint32_t, std::uint32_t> first_start_size(double screen_width, double screen_height);

}  // namespace zr_desktop

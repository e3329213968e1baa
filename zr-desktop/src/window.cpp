#include "zr_desktop/window.hpp"

#include <algorithm>
#include <cmath>

namespace zr_desktop {
namespace {

// Rounds half away from zero, then clamps into 0..u32 and cuts to an integer.
double round_half_away(double value) { return std::round(value); }

std::uint32_t to_u32(double value) {
    if (!(value > 0)) return 0;
    if (value >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> first_start_size(double screen_width, double screen_height) {
    auto unusable = [](double v) { return !std::isfinite(v) || v <= 0; };
    if (unusable(screen_width) || unusable(screen_height)) return {1200, 712};
    double width = std::clamp(2 * round_half_away(screen_width * 0.625 * 0.5), 1024.0, 1280.0);
    double by_width = 2 * round_half_away(width * 760.0 / 1280.0 * 0.5);
    double by_screen = 2 * round_half_away(screen_height * 0.92 * 0.5);
    double height = std::clamp(std::min(by_width, by_screen), 640.0, 760.0);
    return {to_u32(width), to_u32(height)};
}

}  // namespace zr_desktop

#include "context/icon.hpp"

namespace zorvanta_launcher_lib::context {
namespace {

struct Rgba {
    std::uint8_t r, g, b, a;
};

// Inside an ellipse given in doubled pixel coordinates.
constexpr bool in_ellipse(int x2, int y2, int cx2, int cy2, int rx2, int ry2) {
    const long dx = x2 - cx2, dy = y2 - cy2;
    return dx * dx * ry2 * ry2 + dy * dy * rx2 * rx2 <= static_cast<long>(rx2) * rx2 * ry2 * ry2;
}

// A circular badge: dark disc in a gold rim, a gold and orange dragon's head in profile
// facing right; the corners outside the circle are transparent.
constexpr Rgba pixel(int x, int y) {
    const int x2 = 2 * x + 1, y2 = 2 * y + 1;  // pixel centres, doubled
    const int dx = x2 - 32, dy = y2 - 32;
    const int r2 = dx * dx + dy * dy;
    if (r2 > 31 * 31)
        return {0, 0, 0, 0};
    if (r2 > 27 * 27)
        return {214, 162, 42, 255};  // rim
    constexpr Rgba disc{16, 12, 10, 255};
    constexpr Rgba gold{232, 178, 52, 255};
    constexpr Rgba orange{222, 110, 28, 255};
    constexpr Rgba eye{255, 240, 190, 255};
    if (in_ellipse(x2, y2, 40, 24, 3, 3))
        return eye;
    // horns sweeping back
    if (y >= 6 && y <= 10 && x >= 10 && x <= 17 && (y - 6) * 2 >= (17 - x) - 2 && (y - 6) * 2 <= (17 - x) + 1)
        return gold;
    // snout
    if (in_ellipse(x2, y2, 48, 32, 12, 6))
        return gold;
    // head
    if (in_ellipse(x2, y2, 36, 28, 12, 10))
        return orange;
    // jaw
    if (in_ellipse(x2, y2, 44, 40, 10, 4))
        return orange;
    // neck down to the lower left
    if (y >= 30 / 2 && y <= 26 && x >= 8 && x <= 18 && (x - 8) + (26 - y) / 2 >= 4 && (x - 8) - (26 - y) / 2 <= 8)
        return gold;
    return disc;
}

constexpr std::array<std::uint8_t, kIconSize * kIconSize * 4> make_pixels() {
    std::array<std::uint8_t, kIconSize * kIconSize * 4> out{};
    for (int y = 0; y < static_cast<int>(kIconSize); ++y)
        for (int x = 0; x < static_cast<int>(kIconSize); ++x) {
            const Rgba p = pixel(x, y);
            const auto at = static_cast<std::size_t>((y * static_cast<int>(kIconSize) + x) * 4);
            out[at] = p.r;
            out[at + 1] = p.g;
            out[at + 2] = p.b;
            out[at + 3] = p.a;
        }
    return out;
}

}  // namespace

constexpr std::array<std::uint8_t, kIconSize * kIconSize * 4> kWindowIconPixelsValue = make_pixels();
const std::array<std::uint8_t, kIconSize * kIconSize * 4> kWindowIconPixels = kWindowIconPixelsValue;

zr_shell::WindowIcon window_icon() { return {kWindowIconPixels, kIconSize, kIconSize}; }

}  // namespace zorvanta_launcher_lib::context

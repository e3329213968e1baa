// Test PNGs written straight by libpng, in any layout the readers must handle.
#pragma once

#include <png.h>

#include <cstdint>
#include <vector>

namespace zr_auth_test {

// A PNG written straight by libpng, in any layout the checks must handle. `raw` holds the rows
// as the format stores them (16-bit samples big-endian).
struct PngSpec {
    std::uint32_t width = 64, height = 64;
    int bit_depth = 8;
    int color_type = PNG_COLOR_TYPE_RGBA;
    std::vector<std::uint8_t> raw;
    std::vector<png_color> palette;
    std::vector<std::uint8_t> transparency;
};

inline void append(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

inline std::vector<std::uint8_t> write_png(const PngSpec& spec) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, append, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bit_depth, spec.color_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.transparency.empty())
        png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()), nullptr);
    png_write_info(png, info);
    const std::size_t stride = spec.raw.size() / spec.height;
    for (std::uint32_t y = 0; y < spec.height; ++y) png_write_row(png, spec.raw.data() + y * stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The first bytes of a PNG of that size (signature and IHDR), padded with zeros to `size`.
inline std::vector<std::uint8_t> png_header(std::uint32_t width, std::uint32_t height, std::size_t size = 64) {
    std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (auto value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    bytes.resize(size, 0);
    return bytes;
}

}  // namespace zr_auth_test

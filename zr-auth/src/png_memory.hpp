// libpng reading from and writing to memory, shared by the library's PNG readers and writers.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace zr_auth::detail {

struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

// The io pointer is a MemoryReader.
inline void read_from_memory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->at) png_error(png, "read past the end");
    std::memcpy(out, reader->data + reader->at, count);
    reader->at += count;
}

// Warnings change nothing; libpng would print them to standard error.
inline void quiet_warning(png_structp, png_const_charp) {}

// The io pointer is the std::vector<std::uint8_t> written to.
inline void write_to_memory(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

inline void flush_nothing(png_structp) {}

// Asks for 8-bit samples of grey, grey with alpha, RGB or RGBA whatever the file holds (a
// palette becomes RGB, transparency an alpha channel), then updates `info` to that layout.
inline void expand_to_8_bits(png_structp png, png_infop info) {
    png_set_strip_16(png);
    png_set_packing(png);
    const int color_type = png_get_color_type(png, info);
    if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (color_type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

}  // namespace zr_auth::detail

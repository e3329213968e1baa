// What the launcher does to a skin picture itself: read a picked file, check and decode a PNG
// into the 64×64 RGBA layout (upgrading a legacy 64×32 skin), make the base layer opaque,
// encode it again, and prepare a picked skin for the community's skin service. Everything
// here blocks and keeps no state; callers run it on the blocking pool.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "zr_auth/error.hpp"

namespace zr_auth::skin_png {

using Bytes = std::vector<std::uint8_t>;

// 64×64 pixels of 8-bit RGBA, rows top to bottom: 16,384 bytes.
using Picture = std::vector<std::uint8_t>;

inline constexpr std::size_t max_file_bytes = 1'048'576;
inline constexpr std::size_t max_picked_png_bytes = 24'576;

struct Decoded {
    Picture picture;
    bool legacy = false;  // the PNG was 64×32
};

// TooLarge or Unreadable (a path that is no regular file: InvalidInput).
std::expected<Bytes, SkinPngError> read_skin_png_file(const std::filesystem::path& path);
// TooLarge, NotPng, BadDimensions or Unreadable { InvalidData }.
std::expected<Decoded, SkinPngError> decode_skin_png(const Bytes& bytes);
// The 64×64 layout of a 64×32 picture (8,192 bytes): the mirrored lower-half copies and, when
// the whole upper right half is opaque, a transparent hat.
Picture upgrade_legacy_skin(const std::vector<std::uint8_t>& legacy);
void make_base_opaque(Picture& picture);

enum class Compression { Fast, High };
std::expected<Bytes, SkinPngError> encode_skin_png(const Picture& picture, Compression compression);
// Decoded, base made opaque, encoded fast.
std::expected<Bytes, SkinPngError> normalize_skin_png(const Bytes& bytes);

enum class PickRefusalKind { NotPng, Dimensions, TooBig, Empty, Unreadable };
struct PickRefusal {
    PickRefusalKind kind = PickRefusalKind::NotPng;
    std::uint32_t width = 0, height = 0;  // Dimensions
    std::string io_kind;                  // Unreadable
    bool operator==(const PickRefusal&) const = default;
};

struct PickedSkin {
    Bytes png;         // high compression, at most 24,576 bytes
    std::string hash;  // SHA-256 of png, lower-case hexadecimal
    Bytes normalized;  // base made opaque, fast compression
    bool legacy = false;
    bool black_parts = false;  // more than 5 % of the base pixels were not opaque
};

std::expected<PickedSkin, PickRefusal> prepare_picked_skin(const Bytes& bytes);

// How many of the 1,568 base pixels have alpha below 128.
std::size_t non_opaque_base_pixels(const Picture& picture);

}  // namespace zr_auth::skin_png

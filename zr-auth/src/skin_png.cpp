#include "zr_auth/skin_png.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/sha.h>
#include <png.h>

#include "png_memory.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace zr_auth::skin_png {
namespace {

constexpr std::size_t row_bytes = 64 * 4;
constexpr std::size_t picture_bytes = 64 * row_bytes;

SkinPngError invalid_data() { return SkinPngError::unreadable("InvalidData"); }

std::uint8_t& alpha(Picture& picture, std::size_t x, std::size_t y) { return picture[y * row_bytes + x * 4 + 3]; }
std::uint8_t alpha(const Picture& picture, std::size_t x, std::size_t y) { return picture[y * row_bytes + x * 4 + 3]; }

struct Area {
    std::size_t x, y, width, height;
};

constexpr Area base_areas[] = {
    {8, 0, 8, 8},   {16, 0, 8, 8},   {0, 8, 32, 8},   {4, 16, 4, 4},   {8, 16, 4, 4},   {0, 20, 16, 12},
    {20, 16, 8, 4}, {28, 16, 8, 4},  {16, 20, 24, 12}, {44, 16, 3, 4}, {47, 16, 3, 4}, {40, 20, 14, 12},
    {20, 48, 4, 4}, {24, 48, 4, 4},  {16, 52, 16, 12}, {36, 48, 3, 4}, {39, 48, 3, 4}, {32, 52, 14, 12},
};

struct Copy {
    std::size_t x, y, width, height;
    int dx, dy;
};

constexpr Copy legacy_copies[] = {
    {4, 16, 4, 4, 16, 32},  {8, 16, 4, 4, 16, 32},  {0, 20, 4, 12, 24, 32},  {4, 20, 4, 12, 16, 32},
    {8, 20, 4, 12, 8, 32},  {12, 20, 4, 12, 16, 32}, {44, 16, 4, 4, -8, 32}, {48, 16, 4, 4, -8, 32},
    {40, 20, 4, 12, 0, 32}, {44, 20, 4, 12, -8, 32}, {48, 20, 4, 12, -16, 32}, {52, 20, 4, 12, -8, 32},
};

// What the decoder found; the libpng calls live in a function of plain data only, since a
// libpng error returns by longjmp, which must not skip a C++ destructor.
struct RawImage {
    png_uint_32 width = 0, height = 0;
    int color_type = 0;
    std::size_t channels = 0;
};

// The failure is the caller's to report; libpng would print it to standard error.
[[noreturn]] void quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

enum class Step { Header, Dimensions, Pixels, Done };

// Reads the header (Header fails: NotPng), stops at bad dimensions, else decodes the rows into
// `rows` (sized by the caller after the header: up to 64 rows of 64 pixels of 4 bytes).
Step decode_raw(detail::MemoryReader* reader, RawImage* image, std::uint8_t* rows, std::size_t rows_capacity) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, detail::quiet_warning);
    if (!png) return Step::Header;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Step::Header;
    }
    volatile Step step = Step::Header;
    png_bytep row_pointers[64];
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return step;
    }
    png_set_read_fn(png, reader, detail::read_from_memory);
    png_read_info(png, info);
    image->width = png_get_image_width(png, info);
    image->height = png_get_image_height(png, info);
    if (image->width != 64 || (image->height != 32 && image->height != 64)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Step::Dimensions;
    }
    step = Step::Pixels;
    detail::expand_to_8_bits(png, info);
    image->color_type = png_get_color_type(png, info);
    image->channels = png_get_channels(png, info);
    const std::size_t stride = png_get_rowbytes(png, info);
    if (stride != image->channels * 64 || stride * image->height > rows_capacity) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Step::Pixels;
    }
    for (png_uint_32 y = 0; y < image->height; ++y) row_pointers[y] = rows + y * stride;
    png_read_image(png, row_pointers);
    png_destroy_read_struct(&png, &info, nullptr);
    return Step::Done;
}

struct Writer {
    Bytes* out;
};


bool encode_raw(const std::uint8_t* picture, Writer* writer, int level) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, detail::quiet_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_bytep rows[64];
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, writer->out, detail::write_to_memory, detail::flush_nothing);
    png_set_IHDR(png, info, 64, 64, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    for (int y = 0; y < 64; ++y) rows[y] = const_cast<png_bytep>(picture + y * row_bytes);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::string hex(const unsigned char* data, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0x0f];
    }
    return out;
}

}  // namespace

std::expected<Bytes, SkinPngError> read_skin_png_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(SkinPngError::unreadable(io_kind_name({errno, std::system_category()})));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::unexpected(SkinPngError::unreadable(io_kind_name({errno, std::system_category()})));
    if (!S_ISREG(info.st_mode)) return std::unexpected(SkinPngError::unreadable("InvalidInput"));
    if (static_cast<std::uint64_t>(info.st_size) > max_file_bytes) return std::unexpected(SkinPngError::of(SkinPngErrorKind::TooLarge));
    Bytes bytes(max_file_bytes + 1);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const auto got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(SkinPngError::unreadable(io_kind_name({errno, std::system_category()})));
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > max_file_bytes) return std::unexpected(SkinPngError::of(SkinPngErrorKind::TooLarge));
    bytes.resize(filled);
    return bytes;
}

std::expected<Decoded, SkinPngError> decode_skin_png(const Bytes& bytes) {
    if (bytes.size() > max_file_bytes) return std::unexpected(SkinPngError::of(SkinPngErrorKind::TooLarge));
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::unexpected(SkinPngError::of(SkinPngErrorKind::NotPng));
    detail::MemoryReader reader{bytes.data(), bytes.size(), 0};
    RawImage image;
    std::vector<std::uint8_t> rows(picture_bytes);
    switch (decode_raw(&reader, &image, rows.data(), rows.size())) {
        case Step::Header: return std::unexpected(SkinPngError::of(SkinPngErrorKind::NotPng));
        case Step::Dimensions: return std::unexpected(SkinPngError::bad_dimensions(image.width, image.height));
        case Step::Pixels: return std::unexpected(invalid_data());
        case Step::Done: break;
    }
    Picture rgba;
    rgba.reserve(picture_bytes);
    const std::size_t pixels = 64 * image.height;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = rows.data() + i * image.channels;
        switch (image.channels) {
            case 1: rgba.insert(rgba.end(), {p[0], p[0], p[0], 255}); break;
            case 2: rgba.insert(rgba.end(), {p[0], p[0], p[0], p[1]}); break;
            case 3: rgba.insert(rgba.end(), {p[0], p[1], p[2], 255}); break;
            case 4: rgba.insert(rgba.end(), p, p + 4); break;
            default: return std::unexpected(invalid_data());
        }
    }
    if (rgba.size() != image.height * row_bytes) return std::unexpected(invalid_data());
    if (image.height == 64) return Decoded{std::move(rgba), false};
    return Decoded{upgrade_legacy_skin(rgba), true};
}

Picture upgrade_legacy_skin(const std::vector<std::uint8_t>& legacy) {
    Picture picture(picture_bytes, 0);
    std::copy_n(legacy.begin(), std::min(legacy.size(), picture_bytes / 2), picture.begin());
    for (const auto& copy : legacy_copies)
        for (std::size_t i = 0; i < copy.width; ++i)
            for (std::size_t j = 0; j < copy.height; ++j) {
                const auto to_x = static_cast<std::size_t>(static_cast<int>(copy.x) + copy.dx + static_cast<int>(copy.width - 1 - i));
                const auto to_y = static_cast<std::size_t>(static_cast<int>(copy.y + j) + copy.dy);
                std::copy_n(picture.begin() + static_cast<std::ptrdiff_t>((copy.y + j) * row_bytes + (copy.x + i) * 4), 4,
                            picture.begin() + static_cast<std::ptrdiff_t>(to_y * row_bytes + to_x * 4));
            }
    bool all_opaque = true;
    for (std::size_t y = 0; y < 32 && all_opaque; ++y)
        for (std::size_t x = 32; x < 64; ++x)
            if (alpha(picture, x, y) < 128) {
                all_opaque = false;
                break;
            }
    if (all_opaque)
        for (std::size_t y = 0; y < 16; ++y)
            for (std::size_t x = 32; x < 64; ++x) alpha(picture, x, y) = 0;
    return picture;
}

void make_base_opaque(Picture& picture) {
    if (picture.size() != picture_bytes) return;
    const Area areas[] = {{0, 0, 32, 16}, {0, 16, 64, 16}, {16, 48, 32, 16}};
    for (const auto& area : areas)
        for (std::size_t y = area.y; y < area.y + area.height; ++y)
            for (std::size_t x = area.x; x < area.x + area.width; ++x) alpha(picture, x, y) = 255;
}

std::expected<Bytes, SkinPngError> encode_skin_png(const Picture& picture, Compression compression) {
    if (picture.size() != picture_bytes) return std::unexpected(invalid_data());
    Bytes out;
    Writer writer{&out};
    if (!encode_raw(picture.data(), &writer, compression == Compression::High ? 9 : 1)) return std::unexpected(invalid_data());
    return out;
}

std::expected<Bytes, SkinPngError> normalize_skin_png(const Bytes& bytes) {
    auto decoded = decode_skin_png(bytes);
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    make_base_opaque(decoded->picture);
    return encode_skin_png(decoded->picture, Compression::Fast);
}

std::size_t non_opaque_base_pixels(const Picture& picture) {
    std::size_t count = 0;
    for (const auto& area : base_areas)
        for (std::size_t y = area.y; y < area.y + area.height; ++y)
            for (std::size_t x = area.x; x < area.x + area.width; ++x)
                if (alpha(picture, x, y) < 128) ++count;
    return count;
}

std::expected<PickedSkin, PickRefusal> prepare_picked_skin(const Bytes& bytes) {
    auto decoded = decode_skin_png(bytes);
    if (!decoded) {
        const auto& error = decoded.error();
        switch (error.kind) {
            case SkinPngErrorKind::NotPng:
            case SkinPngErrorKind::InvalidUrl: return std::unexpected(PickRefusal{PickRefusalKind::NotPng, 0, 0, {}});
            case SkinPngErrorKind::BadDimensions:
                return std::unexpected(PickRefusal{PickRefusalKind::Dimensions, error.width, error.height, {}});
            case SkinPngErrorKind::TooLarge: return std::unexpected(PickRefusal{PickRefusalKind::TooBig, 0, 0, {}});
            case SkinPngErrorKind::Unreadable: return std::unexpected(PickRefusal{PickRefusalKind::Unreadable, 0, 0, error.io_kind});
        }
    }
    const auto non_opaque = non_opaque_base_pixels(decoded->picture);
    if (non_opaque == 1568) return std::unexpected(PickRefusal{PickRefusalKind::Empty, 0, 0, {}});
    PickedSkin picked;
    auto high = encode_skin_png(decoded->picture, Compression::High);
    if (!high) return std::unexpected(PickRefusal{PickRefusalKind::Unreadable, 0, 0, "InvalidData"});
    if (high->size() > max_picked_png_bytes) return std::unexpected(PickRefusal{PickRefusalKind::TooBig, 0, 0, {}});
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(high->data(), high->size(), digest);
    picked.hash = hex(digest, sizeof digest);
    picked.png = std::move(*high);
    make_base_opaque(decoded->picture);
    auto fast = encode_skin_png(decoded->picture, Compression::Fast);
    if (!fast) return std::unexpected(PickRefusal{PickRefusalKind::Unreadable, 0, 0, "InvalidData"});
    picked.normalized = std::move(*fast);
    picked.legacy = decoded->legacy;
    picked.black_parts = non_opaque * 100 > 1568 * 5;
    return picked;
}

}  // namespace zr_auth::skin_png

#include "zr_auth/avatar.hpp"

#include <png.h>

#include "png_memory.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "zip.hpp"
#include "zr_auth/history.hpp"
#include "zr_auth/mojang_lookup.hpp"
#include "zr_log/log.hpp"

namespace zr_auth::avatar {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t max_png_bytes = 2'097'152;
constexpr std::uint32_t max_width = 1024;

// What the decoder found; the libpng calls live in a function of plain data only, since a
// libpng error returns by longjmp, which must not skip a C++ destructor.
struct RawImage {
    png_uint_32 width = 0, height = 0;
    int color_type = 0;
    std::size_t channels = 0;
    char message[256] = {};
};

// Keeps the decoder's message for the error; libpng would print it to standard error.
[[noreturn]] void keep_error(png_structp png, png_const_charp message) {
    auto* image = static_cast<RawImage*>(png_get_error_ptr(png));
    if (image) std::snprintf(image->message, sizeof image->message, "%s", message);
    png_longjmp(png, 1);
}

bool skin_size(std::uint32_t width, std::uint32_t height) {
    return width >= 64 && width <= max_width && width % 64 == 0 && (height == width || height * 2 == width);
}

enum class Step { Failed, NotSkin, TooLarge, Done };

// Rows go into `pixels`, sized once the header is known (a skin is at most 4 MiB decoded).
Step decode_raw(detail::MemoryReader* reader, RawImage* image, Bytes* pixels, std::vector<png_bytep>* rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, image, keep_error, detail::quiet_warning);
    if (!png) return Step::Failed;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Step::Failed;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Step::Failed;
    }
    png_set_read_fn(png, reader, detail::read_from_memory);
    png_read_info(png, info);
    image->width = png_get_image_width(png, info);
    image->height = png_get_image_height(png, info);
    // Checked before any pixel is decoded, so that no picture larger than a skin is ever held.
    if (!skin_size(image->width, image->height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Step::NotSkin;
    }
    detail::expand_to_8_bits(png, info);
    image->color_type = png_get_color_type(png, info);
    image->channels = png_get_channels(png, info);
    const std::size_t stride = png_get_rowbytes(png, info);
    if (stride != image->channels * image->width || image->channels > 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Step::TooLarge;
    }
    pixels->resize(stride * image->height);
    rows->resize(image->height);
    for (png_uint_32 y = 0; y < image->height; ++y) (*rows)[y] = pixels->data() + y * stride;
    png_read_image(png, rows->data());
    png_destroy_read_struct(&png, &info, nullptr);
    return Step::Done;
}

struct Writer {
    Bytes* out;
    char message[256];
};


[[noreturn]] void keep_write_error(png_structp png, png_const_charp message) {
    auto* writer = static_cast<Writer*>(png_get_error_ptr(png));
    if (writer) std::snprintf(writer->message, sizeof writer->message, "%s", message);
    png_longjmp(png, 1);
}

bool encode_raw(std::uint32_t width, std::uint32_t height, png_bytep* rows, Writer* writer) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, writer, keep_write_error, detail::quiet_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, writer->out, detail::write_to_memory, detail::flush_nothing);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

AvatarError unreadable(std::string text) { return {AvatarErrorKind::Unreadable, std::move(text), 0, 0}; }

const std::uint8_t* pixel(const SkinPixels& skin, std::uint32_t x, std::uint32_t y) {
    return skin.rgba.data() + (static_cast<std::size_t>(y) * skin.width + x) * 4;
}

std::uint8_t mix(std::uint8_t over, std::uint8_t under, std::uint8_t alpha) {
    return static_cast<std::uint8_t>((over * alpha + under * (255 - alpha) + 127) / 255);
}

}  // namespace

std::string to_string(const AvatarError& error) {
    switch (error.kind) {
    case AvatarErrorKind::Unreadable: return "not a readable PNG: " + error.text;
    case AvatarErrorKind::NotSkin: return "not a skin texture: " + std::to_string(error.width) + "x" + std::to_string(error.height);
    case AvatarErrorKind::Encode: return "could not encode the head: " + error.text;
    }
    return error.text;
}

std::expected<SkinPixels, AvatarError> decode_skin(const Bytes& png) {
    if (png.size() > max_png_bytes) return std::unexpected(unreadable("file too large"));
    detail::MemoryReader reader{png.data(), png.size(), 0};
    RawImage image;
    Bytes decoded;
    std::vector<png_bytep> rows;
    switch (decode_raw(&reader, &image, &decoded, &rows)) {
    case Step::Failed: return std::unexpected(unreadable(image.message[0] ? image.message : "PNG decoding failed"));
    case Step::NotSkin: return std::unexpected(AvatarError{AvatarErrorKind::NotSkin, {}, image.width, image.height});
    case Step::TooLarge: return std::unexpected(unreadable("image too large"));
    case Step::Done: break;
    }
    if (image.color_type == PNG_COLOR_TYPE_PALETTE) return std::unexpected(unreadable("palette was not expanded"));
    SkinPixels skin;
    skin.width = image.width;
    skin.height = image.height;
    skin.scale = image.width / 64;
    skin.legacy = image.height * 2 == image.width;
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    skin.rgba.resize(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* in = decoded.data() + i * image.channels;
        std::uint8_t* out = skin.rgba.data() + i * 4;
        switch (image.channels) {
        case 1: out[0] = out[1] = out[2] = in[0], out[3] = 255; break;
        case 2: out[0] = out[1] = out[2] = in[0], out[3] = in[1]; break;
        case 3: std::memcpy(out, in, 3), out[3] = 255; break;
        default: std::memcpy(out, in, 4); break;
        }
    }
    return skin;
}

bool hat_layer_usable(const SkinPixels& skin) {
    if (!skin.legacy) return true;
    const auto s = skin.scale;
    for (std::uint32_t y = 0; y < 16 * s; ++y)
        for (std::uint32_t x = 32 * s; x < 64 * s; ++x)
            if (pixel(skin, x, y)[3] < 128) return true;
    return false;
}

void blit(const BlitRect& rect, BlitMode mode, const SkinPixels& skin, Bytes& picture, std::uint32_t picture_width) {
    const auto s = skin.scale;
    for (std::uint32_t r = 0; r < rect.height * s; ++r)
        for (std::uint32_t c = 0; c < rect.width * s; ++c) {
            const std::uint32_t source_x = rect.mirror ? rect.source_x * s + rect.width * s - 1 - c : rect.source_x * s + c;
            const std::uint8_t* in = pixel(skin, source_x, rect.source_y * s + r);
            std::uint8_t* out =
                picture.data() + (static_cast<std::size_t>(rect.destination_y * s + r) * picture_width + rect.destination_x * s + c) * 4;
            if (mode == BlitMode::Copy) {
                std::memcpy(out, in, 3);
            } else {
                if (in[3] == 0) continue;
                for (int channel = 0; channel < 3; ++channel) out[channel] = mix(in[channel], out[channel], in[3]);
            }
            out[3] = 255;
        }
}

std::expected<Bytes, AvatarError> encode_png(std::uint32_t width, std::uint32_t height, const Bytes& rgba) {
    Bytes out;
    Writer writer{&out, {}};
    std::vector<png_bytep> rows(height);
    auto* data = const_cast<std::uint8_t*>(rgba.data());  // libpng's row type is not const; it only reads
    for (std::uint32_t y = 0; y < height; ++y) rows[y] = data + static_cast<std::size_t>(y) * width * 4;
    if (rgba.size() != static_cast<std::size_t>(width) * height * 4 || !encode_raw(width, height, rows.data(), &writer))
        return std::unexpected(AvatarError{AvatarErrorKind::Encode, writer.message[0] ? writer.message : "encoding failed", 0, 0});
    return out;
}

std::expected<Bytes, AvatarError> render_head(const Bytes& png) {
    auto skin = decode_skin(png);
    if (!skin) return std::unexpected(std::move(skin.error()));
    const auto s = skin->scale;
    const bool hat = hat_layer_usable(*skin);
    Bytes head(static_cast<std::size_t>(8 * s) * 8 * s * 4);
    for (std::uint32_t row = 0; row < 8 * s; ++row)
        for (std::uint32_t column = 0; column < 8 * s; ++column) {
            const std::uint8_t* face = pixel(*skin, 8 * s + column, 8 * s + row);
            std::uint8_t* out = head.data() + (static_cast<std::size_t>(row) * 8 * s + column) * 4;
            std::memcpy(out, face, 3);
            out[3] = 255;
            if (!hat) continue;
            const std::uint8_t* over = pixel(*skin, 40 * s + column, 8 * s + row);
            if (over[3] != 0)
                for (int channel = 0; channel < 3; ++channel) out[channel] = mix(over[channel], face[channel], over[3]);
        }
    return encode_png(8 * s, 8 * s, head);
}

std::expected<Bytes, AvatarError> render_front(const Bytes& png, bool slim) {
    auto skin = decode_skin(png);
    if (!skin) return std::unexpected(std::move(skin.error()));
    const auto s = skin->scale;
    const bool legacy = skin->legacy;
    const std::uint32_t arm = (legacy || !slim) ? 4 : 3;
    const std::uint32_t width = 16 * s, height = 32 * s;
    Bytes picture(static_cast<std::size_t>(width) * height * 4, 0);
    const BlitRect base[] = {
        {8, 8, 4, 0, 8, 8, false},
        {20, 20, 4, 8, 8, 12, false},
        {44, 20, 4 - arm, 8, arm, 12, false},
        {legacy ? 44u : 36u, legacy ? 20u : 52u, 12, 8, arm, 12, legacy},
        {4, 20, 4, 20, 4, 12, false},
        {legacy ? 4u : 20u, legacy ? 20u : 52u, 8, 20, 4, 12, legacy},
    };
    for (const auto& rect : base) blit(rect, BlitMode::Copy, *skin, picture, width);
    if (hat_layer_usable(*skin)) blit({40, 8, 4, 0, 8, 8, false}, BlitMode::Blend, *skin, picture, width);
    if (!legacy) {
        const BlitRect second[] = {
            {20, 36, 4, 8, 8, 12, false}, {44, 36, 4 - arm, 8, arm, 12, false}, {52, 52, 12, 8, arm, 12, false},
            {4, 36, 4, 20, 4, 12, false}, {4, 52, 8, 20, 4, 12, false},
        };
        for (const auto& rect : second) blit(rect, BlitMode::Blend, *skin, picture, width);
    }
    return encode_png(width, height, picture);
}

// ---- Head sources and the head cache --------------------------------------------------------

DefaultSkin default_skin_of(const model::Uuid& uuid) {
    std::uint64_t most = 0, least = 0;
    for (int i = 0; i < 8; ++i) most = (most << 8) | uuid.bytes[i];
    for (int i = 8; i < 16; ++i) least = (least << 8) | uuid.bytes[i];
    const std::uint64_t mixed = most ^ least;
    const auto hash = static_cast<std::int32_t>(static_cast<std::uint32_t>(mixed >> 32) ^ static_cast<std::uint32_t>(mixed));
    const auto index = ((hash % 18) + 18) % 18;  // towards minus infinity
    return {std::string(default_skin_names[index % 9]), index < 9};
}

std::optional<HeadSource> account_skin_source(const model::Account& account) {
    if (account.kind == model::AccountKind::Offline) return default_skin_of(account.uuid);
    if (!account.skin) return std::nullopt;
    auto hash = mojang_lookup::texture_id_from_url(account.skin->url);
    if (!hash) return std::nullopt;
    return TextureSkin{account.skin->url, std::move(*hash)};
}

fs::path head_file_path(const fs::path& heads_folder, const HeadSource& source) {
    if (const auto* texture = std::get_if<TextureSkin>(&source)) return heads_folder / ("skin-" + texture->hash + ".png");
    const auto& skin = std::get<DefaultSkin>(source);
    return heads_folder / ("default-" + skin.name + "-" + (skin.slim ? "slim" : "classic") + ".png");
}

std::optional<Bytes> read_cached_head(const fs::path& heads_folder, const HeadSource& source) {
    auto read = history::read_file_limited(head_file_path(heads_folder, source), max_png_bytes);
    if (!read || !*read) return std::nullopt;
    const auto& bytes = **read;
    constexpr std::uint8_t signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() < 8 || !std::equal(std::begin(signature), std::end(signature), bytes.begin())) return std::nullopt;
    return std::move(**read);
}

std::expected<void, std::error_code> save_head_png(const fs::path& heads_folder, const HeadSource& source, const Bytes& png) {
    return history::write_file_atomic(head_file_path(heads_folder, source),
                                      std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), history::Flush::Yes);
}

// ---- Default skins from client jars -----------------------------------------------------------

std::vector<fs::path> recent_client_jars(const fs::path& versions_folder) {
    struct Jar {
        fs::path path;
        fs::file_time_type modified;
    };
    std::vector<Jar> jars;
    std::error_code error;
    for (fs::directory_iterator it(versions_folder, error), end; !error && it != end; it.increment(error)) {
        const auto id = it->path().filename();
        auto jar = versions_folder / id / (id.string() + ".jar");
        std::error_code status_error;
        if (!fs::is_regular_file(jar, status_error)) continue;
        auto modified = fs::last_write_time(jar, status_error);
        if (status_error) continue;
        jars.push_back({std::move(jar), modified});
    }
    std::stable_sort(jars.begin(), jars.end(), [](const Jar& left, const Jar& right) { return left.modified > right.modified; });
    std::vector<fs::path> paths;
    for (std::size_t i = 0; i < jars.size() && i < 12; ++i) paths.push_back(std::move(jars[i].path));
    return paths;
}

std::optional<Bytes> read_default_skin(const std::vector<fs::path>& jars, const DefaultSkin& skin) {
    const std::string entry_name =
        "assets/minecraft/textures/entity/player/" + std::string(skin.slim ? "slim" : "wide") + "/" + skin.name + ".png";
    for (const auto& jar : jars) {
        auto archive = zr_mc::install::zip::Archive::open(jar);
        if (!archive) continue;
        auto entry = std::ranges::find(archive->entries(), entry_name, &zr_mc::install::zip::Entry::raw_name);
        if (entry == archive->entries().end() || entry->size > max_png_bytes) continue;
        auto bytes = archive->read(*entry, max_png_bytes);
        if (bytes) return std::move(*bytes);
    }
    return std::nullopt;
}

}  // namespace zr_auth::avatar

namespace zr_auth::history {

std::optional<Bytes> cache_thumb(const SkinHistory& history, std::string_view texture_id, model::SkinVariant variant) {
    constexpr const char* target = "zr_auth::history";
    auto texture = read_cached_texture(history.folder(), texture_id);
    if (!texture) return std::nullopt;
    auto front = avatar::render_front(*texture, variant == model::SkinVariant::Slim);
    if (!front) {
        ZR_DEBUG(target, "cached skin texture not drawable, dropping it", {"error", avatar::to_string(front.error())});
        std::error_code ignored;
        std::filesystem::remove(texture_file_path(history.folder(), texture_id), ignored);
        return std::nullopt;
    }
    const auto path = thumb_path(history.folder(), texture_id, variant);
    if (auto written = write_file_atomic(path, std::string_view(reinterpret_cast<const char*>(front->data()), front->size()), Flush::No);
        !written)
        ZR_DEBUG(target, "skin thumbnail not cached", {"error", written.error().message()});
    return std::move(*front);
}

}  // namespace zr_auth::history

// Player heads and front views cut from skin textures, the head cache, and the game's default
// skins read from installed client jars. The pixel functions keep no state; the file
// functions block and async callers run them on the blocking pool.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "zr_auth/model.hpp"

namespace zr_auth::avatar {

using Bytes = std::vector<std::uint8_t>;

struct SkinPixels {
    Bytes rgba;  // rows top to bottom, 4 bytes a pixel, no padding
    std::uint32_t width = 0, height = 0;
    std::uint32_t scale = 1;  // width / 64: skin coordinates are in 64-unit space
    bool legacy = false;      // the old layout, half as high as wide
};

enum class AvatarErrorKind { Unreadable, NotSkin, Encode };

struct AvatarError {
    AvatarErrorKind kind = AvatarErrorKind::Unreadable;
    std::string text;                       // Unreadable, Encode
    std::uint32_t width = 0, height = 0;    // NotSkin
    bool operator==(const AvatarError&) const = default;
};

// "not a readable PNG: …", "not a skin texture: 64x48", "could not encode the head: …"
std::string to_string(const AvatarError& error);

struct BlitRect {
    std::uint32_t source_x, source_y, destination_x, destination_y, width, height;
    bool mirror = false;
};
enum class BlitMode { Copy, Blend };

std::expected<SkinPixels, AvatarError> decode_skin(const Bytes& png);
bool hat_layer_usable(const SkinPixels& skin);
// The face with its hat, 8·scale pixels square, fully opaque.
std::expected<Bytes, AvatarError> render_head(const Bytes& png);
// The whole player from the front, 16·scale by 32·scale pixels.
std::expected<Bytes, AvatarError> render_front(const Bytes& png, bool slim);
// Draws `rect` of `skin` into `picture` (RGBA, `picture_width` pixels a row).
void blit(const BlitRect& rect, BlitMode mode, const SkinPixels& skin, Bytes& picture, std::uint32_t picture_width);
std::expected<Bytes, AvatarError> encode_png(std::uint32_t width, std::uint32_t height, const Bytes& rgba);

// ---- Head sources and the head cache --------------------------------------------------------

inline constexpr std::string_view default_skin_names[] = {"alex", "ari", "efe", "kai", "makena", "noor", "steve", "sunny", "zuri"};

struct DefaultSkin {
    std::string name;
    bool slim = false;
    bool operator==(const DefaultSkin&) const = default;
};
struct TextureSkin {
    std::string url;
    std::string hash;  // the texture id
    bool operator==(const TextureSkin&) const = default;
};
using HeadSource = std::variant<DefaultSkin, TextureSkin>;

// The default skin the game gives a profile UUID (from the Java hash code of the UUID).
DefaultSkin default_skin_of(const model::Uuid& uuid);
// Offline accounts: their default skin; Microsoft accounts: their saved texture; else none.
std::optional<HeadSource> account_skin_source(const model::Account& account);

std::filesystem::path head_file_path(const std::filesystem::path& heads_folder, const HeadSource& source);
std::optional<Bytes> read_cached_head(const std::filesystem::path& heads_folder, const HeadSource& source);
std::expected<void, std::error_code> save_head_png(const std::filesystem::path& heads_folder, const HeadSource& source,
                                                   const Bytes& png);

// ---- Default skins from client jars -----------------------------------------------------------

// `<versions>/<id>/<id>.jar` of the 12 most recently modified versions, newest first.
std::vector<std::filesystem::path> recent_client_jars(const std::filesystem::path& versions_folder);
// The default skin's PNG from the first of `jars` that holds it whole (at most 2 MiB, CRC
// checked), or none; every failure of one jar moves on to the next.
std::optional<Bytes> read_default_skin(const std::vector<std::filesystem::path>& jars, const DefaultSkin& skin);

}  // namespace zr_auth::avatar

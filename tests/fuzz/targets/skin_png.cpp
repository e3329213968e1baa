// Skin pictures from a picked file or a download: a decoded skin is always the 64×64 layout,
// and what is normalised decodes again to the same picture with its base made opaque.
#include "fuzz_support.hpp"
#include "zr_auth/skin_png.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const zr_auth::skin_png::Bytes bytes(data, data + size);
    auto decoded = zr_auth::skin_png::decode_skin_png(bytes);
    if (!decoded) return 0;
    ZR_FUZZ_CHECK(decoded->picture.size() == 64 * 64 * 4);
    auto normalized = zr_auth::skin_png::normalize_skin_png(bytes);
    ZR_FUZZ_CHECK(normalized.has_value());
    auto again = zr_auth::skin_png::decode_skin_png(*normalized);
    ZR_FUZZ_CHECK(again.has_value() && !again->legacy);
    auto expected = decoded->picture;
    zr_auth::skin_png::make_base_opaque(expected);
    ZR_FUZZ_CHECK(again->picture == expected);
    return 0;
}

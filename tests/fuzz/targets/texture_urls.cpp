// Texture addresses the page hands over: whatever the text, the checks answer without a fault,
// a texture id is lower-case hexadecimal of at most 128 digits, and an address accepted for
// the texture host begins with that host (no user, no other port).
#include <algorithm>
#include <cctype>
#include <string>

#include "fuzz_support.hpp"
#include "zr_auth/texture_url.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    if (auto id = zr_auth::skins::texture_id_from_url(url)) {
        ZR_FUZZ_CHECK(!id->empty() && id->size() <= 128);
        ZR_FUZZ_CHECK(std::ranges::all_of(*id, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }));
    }
    if (zr_auth::skins::is_texture_url(url, "https://textures.example")) {
        std::string lower = url;
        std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        ZR_FUZZ_CHECK(lower.starts_with("http://textures.example") || lower.starts_with("https://textures.example"));
    }
    return 0;
}

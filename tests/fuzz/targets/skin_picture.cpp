// Skin textures from the texture host or a client jar, drawn as a head and a front view:
// every picture either draws or fails with an error, and never reads outside its pixels.
#include "fuzz_support.hpp"
#include "zr_auth/avatar.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const zr_auth::avatar::Bytes png(data, data + size);
    auto head = zr_auth::avatar::render_head(png);
    auto front = zr_auth::avatar::render_front(png, size % 2 == 0);
    ZR_FUZZ_CHECK(head.has_value() == front.has_value());
    return 0;
}

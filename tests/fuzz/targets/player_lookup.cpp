// The player services' answers: a name answer, and a profile answer with its Base64 textures
// value. Nothing faults; a skin found always carries a signature and a texture-host id.
#include "fuzz_support.hpp"
#include "zr_auth/mojang_lookup.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = zr_fuzz::text_of(data, size);
    (void)zr_auth::mojang_lookup::read_name_answer(text);
    auto read = zr_auth::mojang_lookup::read_profile_answer(text, "069a79f444e94726a5befca90e38aaf5");
    if (const auto* skin = std::get_if<zr_auth::mojang_lookup::SkinReference>(&read)) {
        ZR_FUZZ_CHECK(!skin->signature.empty());
        ZR_FUZZ_CHECK(skin->texture_id.size() >= 32 && skin->texture_id.size() <= 64);
        ZR_FUZZ_CHECK(zr_auth::mojang_lookup::is_texture_id(skin->texture_id));
    }
    return 0;
}

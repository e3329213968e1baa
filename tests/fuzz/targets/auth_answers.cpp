// The sign-in services' answers: token, Xbox, XSTS, game login and profile. The first byte
// picks the status (a success or a refusal); any body gives a value or an error.
#include "fuzz_support.hpp"
#include "zr_auth/microsoft.hpp"
#include "zr_auth/skins.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    constexpr std::uint16_t statuses[] = {200, 204, 299, 400, 401, 429, 500};
    auto status = statuses[data[0] % std::size(statuses)];
    std::span<const std::uint8_t> body(data + 1, size - 1);

    (void)zr_auth::microsoft::read_token_answer(zr_auth::AuthStep::MicrosoftToken, status, body);
    (void)zr_auth::microsoft::read_xbox_answer(zr_auth::AuthStep::XboxLive, status, body);
    (void)zr_auth::microsoft::read_xbox_answer(zr_auth::AuthStep::Xsts, status, body);
    (void)zr_auth::microsoft::read_xerr(body);
    (void)zr_auth::microsoft::read_login_answer(status, body, zr_auth::model::Time{});
    if (auto profile = zr_auth::skins::parse_profile_response(zr_fuzz::text_of(body.data(), body.size())))
        (void)zr_auth::skins::read_profile(*profile, zr_auth::AuthStep::Profile, "https://textures.example");
    return 0;
}

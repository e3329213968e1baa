// An account's secrets as the keyring hands them back: what reads is written and reads the same.
#include "fuzz_support.hpp"
#include "zr_auth/secrets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto secrets = zr_auth::secrets::parse_account_secrets(zr_fuzz::text_of(data, size));
    if (!secrets) return 0;
    auto again = zr_auth::secrets::parse_account_secrets(zr_auth::secrets::write_account_secrets(*secrets));
    ZR_FUZZ_CHECK(again.has_value());
    ZR_FUZZ_CHECK(zr_auth::secrets::write_account_secrets(*again) == zr_auth::secrets::write_account_secrets(*secrets));
    return 0;
}

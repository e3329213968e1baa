// The accounts file: strict reading; what reads is written back and reads to the same file.
#include "fuzz_support.hpp"
#include "zr_auth/store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = zr_auth::store::parse_accounts_file(zr_fuzz::text_of(data, size));
    if (!file) {
        ZR_FUZZ_CHECK(!file.error().empty());
        return 0;
    }
    auto again = zr_auth::store::parse_accounts_file(zr_auth::store::write_accounts_text(*file));
    ZR_FUZZ_CHECK(again.has_value());
    ZR_FUZZ_CHECK(*again == *file);
    return 0;
}

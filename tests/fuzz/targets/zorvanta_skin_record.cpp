// A community skin record of this computer ("state.json"): refused without a fault, and what
// reads is written back and reads again the same.
#include "fuzz_support.hpp"
#include "zr_social/minecraft/store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace store = zr_social::minecraft::store;
    auto kept = store::read_kept(zr_fuzz::text_of(data, size));
    if (!kept) return 0;
    auto again = store::read_kept(store::write_kept(*kept));
    ZR_FUZZ_CHECK(again.has_value());
    ZR_FUZZ_CHECK(*again == *kept);
    return 0;
}

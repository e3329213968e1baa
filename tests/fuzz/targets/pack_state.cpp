// An instance's pack state as the launcher left it (or as anything else left it): any text reads
// or is refused, never a crash, and a state that reads is written back to a text that reads the
// same.
#include "fuzz_support.hpp"
#include "zr_content/sync/state.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto state = zr_content::sync::parse_pack_state(zr_fuzz::text_of(data, size));
    if (!state) return 0;
    auto again = zr_content::sync::parse_pack_state(zr_content::sync::write_pack_state(*state));
    ZR_FUZZ_CHECK(again && *again == *state);
    return 0;
}

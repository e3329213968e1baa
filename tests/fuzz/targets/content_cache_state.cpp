// The content cache's state file current.json: any text reads or is refused, never a crash; a
// state that reads is written back to a text that reads the same.
#include "fuzz_support.hpp"
#include "zr_content/client/client.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace client = zr_content::client;
    auto state = client::read_cache_state(zr_fuzz::text_of(data, size));
    if (!state) {
        ZR_FUZZ_CHECK(state.error().kind == zr_content::ErrorKind::Json && state.error().what == "current.json");
        return 0;
    }
    auto again = client::read_cache_state(client::write_cache_state(*state));
    // Texts that are not UTF-8 are written with U+FFFD in their place; the rest is kept.
    if (again) ZR_FUZZ_CHECK(again->fetched_at == state->fetched_at && again->previous == state->previous);
    ZR_FUZZ_CHECK(again.has_value());
    return 0;
}

// The game's quick-play history: the newest entry or none, never a crash.
#include "fuzz_support.hpp"
#include "zr_mc/store/quick_play.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = zr_fuzz::text_of(data, size);
    (void)zr_mc::store::quick_play::latest_quick_play_entry(text);
    (void)zr_mc::store::quick_play::parse_rfc3339_ms(text);
    (void)zr_mc::store::quick_play::unescape_backslashes(text);
    return 0;
}

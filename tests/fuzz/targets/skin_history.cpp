// A skin history file: damaged files and bad elements are refused without a fault, and what
// reads is written back and reads again with nothing gained.
#include "fuzz_support.hpp"
#include "zr_auth/history.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto entries = zr_auth::history::parse_history_text(zr_fuzz::text_of(data, size));
    if (!entries) return 0;
    ZR_FUZZ_CHECK(entries->size() <= 500);
    const zr_auth::model::Uuid account{};
    auto again = zr_auth::history::parse_history_text(zr_auth::history::write_history_text(account, *entries));
    ZR_FUZZ_CHECK(again.has_value());
    ZR_FUZZ_CHECK(again->size() <= entries->size());
    zr_auth::history::sort_for_display(*entries);
    return 0;
}

// The automatic cleanup's records, `cleanup-state.json` and `cleanup-kept.json`: a value or a
// message, a written value reads back the same, and the file readers never fail on content.
#include "fuzz_support.hpp"
#include "zr_data/housekeeping/cleanup_state.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace hk = zr_data::housekeeping;
    auto text = zr_fuzz::text_of(data, size);
    if (auto record = hk::parse_cleanup_state(text)) {
        auto again = hk::parse_cleanup_state(record->serialize());
        ZR_FUZZ_CHECK(again.has_value() && *again == *record);
        hk::mark_used(*record, "1.20.1", std::string("java-runtime-gamma"), 1'700'000'000'000);
        ZR_FUZZ_CHECK(record->used.contains("version:1.20.1"));
    } else {
        ZR_FUZZ_CHECK(!record.error().empty());
    }
    if (auto kept = hk::parse_kept_sets(text)) {
        auto again = hk::parse_kept_sets(kept->serialize());
        ZR_FUZZ_CHECK(again.has_value() && *again == *kept);
    }
    auto folder = zr_fuzz::input_file(hk::cleanup_state_file_name, text).parent_path();
    ZR_FUZZ_CHECK(hk::load_cleanup_state(folder).has_value());
    (void)zr_fuzz::input_file(hk::kept_sets_file_name, text);
    (void)hk::load_kept_sets(folder);
    return 0;
}

// Every generated reader of a page type (the command arguments the page sends are read by
// these) over one parsed document and each of its members: refusals are values, never
// crashes or escaping exceptions.
#include "api_reader_table.hpp"
#include "fuzz_support.hpp"
#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto parsed = zr_json::parse_strict(zr_fuzz::text_of(data, size));
    if (!parsed) return 0;
    for (std::size_t i = 0; i < zr_fuzz::api_reader_count; ++i) {
        (void)zr_fuzz::api_readers[i](*parsed);
        if (parsed->is_structured())
            for (const auto& member : *parsed) (void)zr_fuzz::api_readers[i](member);
    }
    return 0;
}

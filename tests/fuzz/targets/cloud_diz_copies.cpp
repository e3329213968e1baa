// The cloud DIZ copies list: what reads is written back and reads to the same list.
#include "fuzz_support.hpp"
#include "zr_cloud_diz/copies.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto index = zr_cloud_diz::copies::parse_index(zr_fuzz::text_of(data, size));
    if (!index) {
        ZR_FUZZ_CHECK(!index.error().empty());
        return 0;
    }
    auto again = zr_cloud_diz::copies::parse_index(zr_cloud_diz::copies::write_index_text(*index));
    ZR_FUZZ_CHECK(again.has_value());
    ZR_FUZZ_CHECK(*again == *index);
    return 0;
}

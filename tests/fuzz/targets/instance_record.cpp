// The instance record: a value or the reader's message; what reads is written back and reads
// to the same record.
#include "fuzz_support.hpp"
#include "zr_mc/instance/record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto record = zr_mc::instance::read_instance(zr_fuzz::text_of(data, size));
    if (!record) {
        ZR_FUZZ_CHECK(!record.error().empty());
        return 0;
    }
    auto text = zr_mc::instance::write_instance(*record);
    if (!text) return 0;
    auto again = zr_mc::instance::read_instance(*text);
    ZR_FUZZ_CHECK(again.has_value());
    ZR_FUZZ_CHECK(*again == *record);
    return 0;
}

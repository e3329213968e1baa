// The stored last crashes of the instances: any bytes give a store or a reading error, and a
// store read once writes and reads back the same.
#include "fuzz_support.hpp"
#include "zr_mc/launch/crash/store.hpp"

namespace crash = zr_mc::launch::crash;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto store = crash::read_crash_store(zr_fuzz::text_of(data, size));
    if (!store) return 0;
    auto written = crash::write_crash_store(*store);
    auto again = crash::read_crash_store(written);
    ZR_FUZZ_CHECK(again.has_value());
    ZR_FUZZ_CHECK(crash::write_crash_store(*again) == written);
    return 0;
}

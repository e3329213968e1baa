// prepare.json, the background preparation switch: settings or a message, never a crash.
#include "fuzz_support.hpp"
#include "startup/setup_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto settings = zorvanta_launcher_lib::prepare::parse_prepare(zr_fuzz::text_of(data, size));
    ZR_FUZZ_CHECK(settings.has_value() || !settings.error().empty());
    return 0;
}

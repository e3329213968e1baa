// The official instance choice: a value or a message; what reads is written back and reads
// to the same choice.
#include "fuzz_support.hpp"
#include "zr_mc/instance/official.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace official = zr_mc::instance::official;
    auto choice = official::parse_official_choice(zr_fuzz::text_of(data, size));
    if (!choice) {
        ZR_FUZZ_CHECK(!choice.error().empty());
        return 0;
    }
    ZR_FUZZ_CHECK(official::write_official_choice(zr_fuzz::scratch_folder(), *choice).has_value());
    ZR_FUZZ_CHECK(official::read_official_choice(zr_fuzz::scratch_folder()) == *choice);
    return 0;
}

// The overlay mod's record in a game folder: only plain file names come out, and what reads
// is written back and reads the same.
#include "fuzz_support.hpp"
#include "overlay/record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace overlay = zorvanta_launcher_lib::overlay;
    const auto jars = overlay::parse_overlay_record(zr_fuzz::text_of(data, size));
    for (const auto& name : jars) ZR_FUZZ_CHECK(!name.empty() && name.find('/') == std::string::npos && name != "..");
    if (jars.empty()) return 0;
    ZR_FUZZ_CHECK(overlay::write_overlay_record(zr_fuzz::scratch_folder(), jars).has_value());
    ZR_FUZZ_CHECK(overlay::recorded_jars(zr_fuzz::scratch_folder()) == jars);
    return 0;
}

// The installed marker: a marker or none; what reads is written back and reads the same.
#include "commands/launch/installed_marker.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace launch = zorvanta_launcher_lib::commands::launch;
    auto marker = launch::parse_installed_marker(zr_fuzz::text_of(data, size));
    if (!marker) return 0;
    ZR_FUZZ_CHECK(launch::write_installed_marker(zr_fuzz::scratch_folder(), *marker).has_value());
    ZR_FUZZ_CHECK(launch::read_installed_marker(zr_fuzz::scratch_folder()) == marker);
    return 0;
}

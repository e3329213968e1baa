// Java files: a runtime's release file and `-XshowSettings` output, the runtime index and
// manifests, and our own runtime marker and update schedule. Any bytes give a value or an
// error; the marker and the schedule read back what they write.
#include "fuzz_support.hpp"
#include "zr_mc/java/detect.hpp"
#include "zr_mc/java/runtime.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace runtime = zr_mc::java::runtime;
    auto text = zr_fuzz::text_of(data, size);
    (void)zr_mc::java::detect::parse_release_file(text);
    (void)zr_mc::java::detect::parse_java_properties(text);
    (void)runtime::parse_runtime_index(text);
    (void)runtime::parse_runtime_manifest(text);

    if (auto marker = runtime::parse_marker(text)) {
        auto again = runtime::parse_marker(runtime::marker_json(*marker));
        ZR_FUZZ_CHECK(again == marker);
    }
    auto schedule = runtime::parse_update_schedule(text);
    auto folder = zr_fuzz::scratch_folder();
    if (runtime::write_update_schedule(schedule, folder)) ZR_FUZZ_CHECK(runtime::read_update_schedule(folder) == schedule);
    return 0;
}

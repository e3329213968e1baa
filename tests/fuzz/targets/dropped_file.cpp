// A file dragged onto the window: any bytes give one of the five kinds, never a crash, and
// the name and path come back as given.
#include "fuzz_support.hpp"
#include "zr_mc/gamefiles/detect.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // the first byte picks the dropped file's ending, which decides for archives without markers
    static constexpr const char* names[] = {"dropped.jar", "dropped.zip", "dropped.litemod", "dropped"};
    const auto path = zr_fuzz::input_file(names[data[0] % 4], zr_fuzz::text_of(data + 1, size - 1)).string();
    const auto file = zr_mc::gamefiles::detect::classify_dropped_file(path);
    ZR_FUZZ_CHECK(file.path == path);
    ZR_FUZZ_CHECK(file.name == names[data[0] % 4]);
    ZR_FUZZ_CHECK(static_cast<int>(file.kind) <= static_cast<int>(zr_mc::gamefiles::detect::DroppedKind::Unknown));
    return 0;
}

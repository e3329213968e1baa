// The moved data folder's pointer `location.json`.
#include "fuzz_support.hpp"
#include "zr_data/relocate.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = zr_fuzz::text_of(data, size);
    auto path = zr_fuzz::input_file("location.json", text);
    if (auto pointer = zr_data::relocate::read_pointer(path)) ZR_FUZZ_CHECK(pointer->root.is_absolute());
    (void)zr_data::relocate::resolve_moved_root(path);
    // What is read is written back as the same pointer.
    if (auto pointer = zr_data::relocate::parse_pointer(text))
        if (auto written = zr_data::relocate::pointer_text(*pointer))
            ZR_FUZZ_CHECK(zr_data::relocate::parse_pointer(*written) == pointer);
    return 0;
}

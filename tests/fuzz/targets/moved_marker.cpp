// The move marker `.zorvanta-moved.json` an old data folder carries, and the desktop's user
// folder settings `user-dirs.dirs` that name the folders a finished move never deletes.
#include "fuzz_support.hpp"
#include "zr_data/relocate.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = zr_fuzz::text_of(data, size);
    if (auto marker = zr_data::relocate::parse_marker(text))
        if (auto written = zr_data::relocate::marker_text(*marker))
            ZR_FUZZ_CHECK(zr_data::relocate::parse_marker(*written) == marker);
    for (const auto& [key, folder] : zr_data::relocate::parse_user_dirs(text, "/home/oyuncu"))
        ZR_FUZZ_CHECK(folder.is_absolute() && !key.empty());
    return 0;
}

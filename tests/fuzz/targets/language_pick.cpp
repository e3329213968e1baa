// The language pick file and the locale variables the system language comes from.
#include "fuzz_support.hpp"
#include "zr_lang/lang.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = zr_fuzz::text_of(data, size);
    (void)zr_lang::read_pick(zr_fuzz::input_file("language", text));
    // The same bytes as the four variables, cut at the first three line feeds.
    std::string_view parts[4];
    std::string_view rest = text;
    for (int i = 0; i < 3; ++i) {
        auto cut = rest.find('\n');
        parts[i] = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    parts[3] = rest;
    (void)zr_lang::first_locale(parts[0], parts[1], parts[2], parts[3]);
    return 0;
}

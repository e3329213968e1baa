// The restart note an update leaves: text reading with a round trip, the route cleaner and
// the file reader, which uses a note at most once.
#include "fuzz_support.hpp"
#include "zr_data/restart.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = zr_fuzz::text_of(data, size);
    if (auto note = zr_data::restart::parse_note(text)) {
        auto again = zr_data::restart::parse_note(zr_data::restart::write_note_text(*note));
        ZR_FUZZ_CHECK(again.has_value());
        ZR_FUZZ_CHECK(*again == *note);
        (void)zr_data::restart::judge(*note, 1'700'000'000'000, "0.1.0");
    }
    if (auto route = zr_data::restart::clean_route(text)) ZR_FUZZ_CHECK(zr_data::restart::clean_route(*route) == route);
    auto path = zr_fuzz::input_file(zr_data::restart::note_file_name, text);
    (void)zr_data::restart::read_note(path);
    ZR_FUZZ_CHECK(!std::filesystem::exists(path));
    return 0;
}

// The note of secrets a reset left for a later start: text reading with a round trip, and the
// file reader.
#include "fuzz_support.hpp"
#include "startup/reset_note.hpp"

namespace reset = zorvanta_launcher_lib::reset;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = zr_fuzz::text_of(data, size);
    auto note = reset::parse_note(text);
    if (note) {
        auto again = reset::parse_note(reset::write_note(*note));
        ZR_FUZZ_CHECK(again.has_value());
        ZR_FUZZ_CHECK(*again == *note);
    }
    auto path = zr_fuzz::input_file(std::string(reset::pending_secrets_note), text);
    ZR_FUZZ_CHECK(reset::read_note(path) == note);
    return 0;
}

// The note of games left running: a record or nothing, never a crash; the note is gone after
// it was read.
#include "fuzz_support.hpp"
#include "zr_mc/launch/detached.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = zr_fuzz::text_of(data, size);
    const auto note = zr_fuzz::input_file("running-game.json", text);
    (void)zr_mc::launch::detached::load_detached_games(note.parent_path());
    ZR_FUZZ_CHECK(!std::filesystem::exists(note));
    return 0;
}

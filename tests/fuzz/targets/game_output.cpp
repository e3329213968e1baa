// A game's output, as the capture reads it: lines through the event assembler, plain lines,
// XML events and their references, and the masker. Always lines, never a crash; masking twice
// changes nothing more than masking once.
#include "fuzz_support.hpp"
#include "zr_mc/launch/capture.hpp"
#include "zr_mc/launch/log.hpp"
#include "zr_mc/mask.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = zr_fuzz::text_of(data, size);
    zr_mc::launch::process::EventAssembler assembler;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        for (const auto& line : assembler.feed(rest.substr(0, end))) (void)zr_mc::launch::log::to_text(line);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    (void)assembler.finish();
    (void)zr_mc::launch::log::parse_plain_line(text);
    (void)zr_mc::launch::log::parse_log4j_events(text);
    (void)zr_mc::launch::log::xml_unescape(text);
    (void)zr_mc::launch::log::is_log_continuation(text);
    (void)zr_mc::launch::log::parse_game_log_name(text);
    const auto once = zr_mc::mask::mask_with_patterns(std::string(text));
    ZR_FUZZ_CHECK(zr_mc::mask::mask_with_patterns(once) == once);
    return 0;
}

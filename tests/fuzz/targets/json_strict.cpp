// The strict JSON parser and the checked readers of plain values: whatever the text, parsing
// answers a document or an error; what parses is written back and parses to the same document.
#include <array>
#include <string_view>

#include "fuzz_support.hpp"
#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = zr_fuzz::text_of(data, size);
    auto parsed = zr_json::parse_strict(text);
    if (!parsed) {
        ZR_FUZZ_CHECK(!parsed.error().message.empty());
        return 0;
    }
    const auto& document = *parsed;
    auto compact = zr_json::dump_compact(document);
    auto again = zr_json::parse_strict(compact);
    ZR_FUZZ_CHECK(again.has_value());
    // Texts with invalid UTF-8 are written with U+FFFD, so only valid ones round-trip exactly.
    if (compact == again->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) ZR_FUZZ_CHECK(*again == document);
    auto pretty = zr_json::dump_pretty(document);
    ZR_FUZZ_CHECK(zr_json::parse_strict(pretty).has_value());

    static constexpr std::array<std::string_view, 3> words = {"alpha", "beta", "gamma"};
    auto visit = [&](const zr_json::Json& value) {
        (void)zr_json::read_bool(value);
        (void)zr_json::read_string(value);
        (void)zr_json::read_u8(value);
        (void)zr_json::read_u16(value);
        (void)zr_json::read_u32(value);
        (void)zr_json::read_u64(value);
        (void)zr_json::read_i32(value);
        (void)zr_json::read_i64(value);
        (void)zr_json::read_f64(value);
        (void)zr_json::read_word(value, words);
        (void)zr_json::read_tag_word(value, words);
        (void)zr_json::describe_unexpected(value);
        if (auto record = zr_json::RecordSource::open(value, "Fuzz", 3)) {
            (void)record->find("alpha", 0);
            (void)record->find("gamma", 2);
        }
        zr_json::Writer writer(zr_json::Layout::Pretty);
        writer.value(value);
        ZR_FUZZ_CHECK(zr_json::parse_strict(std::move(writer).text()).has_value());
    };
    visit(document);
    if (document.is_structured())
        for (const auto& member : document) visit(member);
    return 0;
}

// The content cache's state file current.json, and the configuration and news documents the
// cache holds: any text reads or is refused, never a crash; a state that reads is written back
// to a text that reads the same.
#include "fuzz_support.hpp"
#include "zr_content/client/client.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace client = zr_content::client;
    const auto text = zr_fuzz::text_of(data, size);
    const zr_content::RootIndex index{.config = {"config.json", std::string(64, 'a'), size},
                                      .news = {"news.json", std::string(64, 'b'), size}};
    const std::span<const std::uint8_t> bytes(data, size);
    if (auto documents = client::read_documents(index, bytes, bytes))
        ZR_FUZZ_CHECK(documents->config == text && documents->news == text);
    auto state = client::read_cache_state(text);
    if (!state) {
        ZR_FUZZ_CHECK(state.error().kind == zr_content::ErrorKind::Json && state.error().what == "current.json");
        return 0;
    }
    auto again = client::read_cache_state(client::write_cache_state(*state));
    // Texts that are not UTF-8 are written with U+FFFD in their place; the rest is kept.
    if (again) ZR_FUZZ_CHECK(again->fetched_at == state->fetched_at && again->previous == state->previous);
    ZR_FUZZ_CHECK(again.has_value());
    return 0;
}

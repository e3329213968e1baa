// The loader version sources and the kept copy: any bytes give a list or an error, never a
// crash; a kept copy that reads is written back to the same text.
#include "fuzz_support.hpp"
#include "zr_mc/loaders/listing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace listing = zr_mc::loaders::listing;
    auto text = zr_fuzz::text_of(data, size);
    if (auto meta = listing::parse_meta_versions(text))
        for (const auto& entry : *meta) ZR_FUZZ_CHECK(!entry.version.empty());
    if (auto maven = listing::parse_maven_metadata(text)) {
        auto forge = listing::forge_versions(*maven, listing::read_promotions(text), "1.20.1");
        ZR_FUZZ_CHECK(forge.size() <= maven->size());
        ZR_FUZZ_CHECK(listing::neoforge_versions(*maven, "1.21.1").size() <= maven->size());
    }
    if (auto kept = listing::parse_cached_loader_versions(text)) {
        auto again = listing::parse_cached_loader_versions(listing::cached_loader_versions_text(*kept));
        ZR_FUZZ_CHECK(again && *again == *kept);
    }
    listing::neoforge_version_prefix(text);
    return 0;
}

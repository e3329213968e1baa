// A launcher trash slot's entry file: a value or a message; what reads is written back and
// reads to the same entry.
#include "fuzz_support.hpp"
#include "zr_mc/gamefiles/trash.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace trash = zr_mc::gamefiles::trash;
    auto entry = trash::parse_trash_entry(zr_fuzz::text_of(data, size));
    if (!entry) {
        ZR_FUZZ_CHECK(!entry.error().empty());
        return 0;
    }
    auto again = trash::parse_trash_entry(trash::write_trash_entry(*entry));
    ZR_FUZZ_CHECK(again.has_value() && *again == *entry);
    return 0;
}

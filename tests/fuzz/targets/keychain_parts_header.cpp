// The head entry of a keychain value kept in parts: a header that reads names 1 to 32 parts,
// and the header written back from it reads the same.
#include <string>

#include "fuzz_support.hpp"
#include "zr_diz/secrets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto header = zr_diz::secrets::parse_parts_header(zr_fuzz::text_of(data, size));
    if (!header) return 0;
    ZR_FUZZ_CHECK(header->count >= 1 && header->count <= zr_diz::secrets::max_parts);
    auto head = std::string(zr_diz::secrets::parts_marker) + " " + std::to_string(header->generation) + " " +
                std::to_string(header->count) + "\n" + header->first;
    auto again = zr_diz::secrets::parse_parts_header(head);
    ZR_FUZZ_CHECK(again && again->generation == header->generation && again->count == header->count &&
                  again->first == header->first);
    return 0;
}

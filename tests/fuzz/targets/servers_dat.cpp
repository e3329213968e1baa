// servers.dat and the NBT beneath it: a list or a refusal; a list that reads is written, and
// reading and writing that again changes nothing; an NBT document that reads is written back
// and reads as the same tree.
#include "fuzz_support.hpp"
#include "zr_mc/nbt.hpp"
#include "zr_mc/server/servers_dat.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    if (auto document = zr_mc::nbt::read_document(bytes)) {
        auto written = zr_mc::nbt::write_document(*document);
        // A text with a lone or reversed surrogate, an overlong form or a raw NUL is read
        // leniently and written in its standard form: the tree, not the bytes, comes back.
        ZR_FUZZ_CHECK(written.has_value());
        ZR_FUZZ_CHECK(zr_mc::nbt::read_document(*written) == *document);
    }
    auto list = zr_mc::server::servers_dat::read_servers_dat(bytes);
    if (!list) return 0;
    auto written = zr_mc::server::servers_dat::write_servers_dat(*list);
    ZR_FUZZ_CHECK(written.has_value());
    // The first write gives known tags their standard types; from then on nothing changes.
    auto again = zr_mc::server::servers_dat::read_servers_dat(*written);
    ZR_FUZZ_CHECK(again.has_value() && again->servers.size() == list->servers.size());
    ZR_FUZZ_CHECK(zr_mc::server::servers_dat::write_servers_dat(*again) == *written);
    for (const auto& stored : list->servers) (void)zr_mc::server::servers_dat::icon_bytes(stored.entry);
    return 0;
}

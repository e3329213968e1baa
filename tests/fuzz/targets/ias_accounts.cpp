// The account switcher mod's accounts file: any bytes give the accounts or the reason they
// were left alone. A merge that writes new bytes writes a file that reads, holding every name.
#include "fuzz_support.hpp"
#include "zr_mc/instance/ias.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace ias = zr_mc::instance::ias;
    std::span<const std::uint8_t> bytes(data, size);
    if (auto inflated = ias::inflate_accounts(bytes)) (void)ias::parse_accounts(*inflated);
    (void)ias::parse_accounts(bytes);

    const std::vector<std::string> candidates{"Oyuncu", "Steve_2", "oyuncu"};
    auto merge = ias::merge_accounts(bytes, candidates);
    if (!merge || !merge->new_bytes) return 0;
    ZR_FUZZ_CHECK(!merge->added.empty());
    auto again = ias::merge_accounts(*merge->new_bytes, candidates);
    ZR_FUZZ_CHECK(again.has_value());
    ZR_FUZZ_CHECK(!again->new_bytes);
    ZR_FUZZ_CHECK(again->added.empty());
    return 0;
}

// The DIZ account list: lenient reading never refuses an account object, so a text that
// reads gives one account per object element of its array.
#include "fuzz_support.hpp"
#include "zr_diz/store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = zr_fuzz::text_of(data, size);
    auto accounts = zr_diz::store::parse_accounts(text);
    if (!accounts) {
        ZR_FUZZ_CHECK(!zr_diz::to_string(accounts.error()).empty());
        return 0;
    }
    auto again = zr_diz::store::parse_accounts(text);
    ZR_FUZZ_CHECK(again && again->size() == accounts->size());
    for (std::size_t i = 0; i < accounts->size(); ++i) ZR_FUZZ_CHECK((*again)[i].account.id == (*accounts)[i].account.id);
    return 0;
}

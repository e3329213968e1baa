// The DIZ account list and the DIZ settings file. Lenient reading never refuses an account
// object, and what reads is written back in the stored form: from the second round on
// (a not-a-number is written as null and reads back as the key's default), writing what was
// read gives the same text.
#include "fuzz_support.hpp"
#include "zr_diz/store.hpp"

namespace {

std::string rewritten(const std::vector<zr_diz::store::StoredAccount>& stored) {
    std::vector<zr_diz::model::DizAccount> accounts;
    std::map<std::string, std::vector<std::string>, std::less<>> pending;
    for (const auto& one : stored) {
        accounts.push_back(one.account);
        if (!one.login_commands.empty()) pending.emplace(one.account.id, one.login_commands);
    }
    return zr_diz::store::write_accounts_text(accounts, pending);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = zr_fuzz::text_of(data, size);
    (void)zr_diz::store::read_settings(zr_fuzz::input_file("settings.json", text));
    auto accounts = zr_diz::store::parse_accounts(text);
    if (!accounts) {
        ZR_FUZZ_CHECK(!zr_diz::to_string(accounts.error()).empty());
        return 0;
    }
    auto first = zr_diz::store::parse_accounts(rewritten(*accounts));
    ZR_FUZZ_CHECK(first && first->size() == accounts->size());
    auto second_text = rewritten(*first);
    auto second = zr_diz::store::parse_accounts(second_text);
    ZR_FUZZ_CHECK(second && rewritten(*second) == second_text);
    return 0;
}

// The signed content index and its detached signature file: any text reads or is refused, never a
// crash; an index that reads validates or names its first problem, and its family questions answer.
#include "fuzz_support.hpp"
#include "zr_content/index.hpp"
#include "zr_content/signing/keys.hpp"
#include "zr_json/strict.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = zr_fuzz::text_of(data, size);
    if (auto signature = zr_content::read_signature_file(text, "index.json.sig")) {
        zr_json::Writer out;
        zr_content::write_signature_file(out, *signature);
        auto again = zr_content::read_signature_file(out.text(), "index.json.sig");
        ZR_FUZZ_CHECK(again.has_value());
    }
    auto index = zr_content::RootIndex::read(text);
    if (!index) {
        ZR_FUZZ_CHECK(index.error().kind == zr_content::ErrorKind::Json && index.error().what == "index.json");
        return 0;
    }
    auto valid = index->validate();
    if (!valid) ZR_FUZZ_CHECK(!zr_content::to_string(valid.error()).empty());
    for (const auto& pack : index->packs) {
        auto family = index->family_packs(pack.group_key());
        ZR_FUZZ_CHECK(!family.empty());
        ZR_FUZZ_CHECK(index->family_first_pack(pack.group_key()).has_value());
        if (pack.minecraft) {
            ZR_FUZZ_CHECK(zr_content::compare_versions(*pack.minecraft, *pack.minecraft) == 0);
            ZR_FUZZ_CHECK(zr_content::compare_versions(*pack.minecraft, pack.latest) ==
                          -zr_content::compare_versions(pack.latest, *pack.minecraft));
        }
    }
    return 0;
}

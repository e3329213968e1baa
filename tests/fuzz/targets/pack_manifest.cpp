// A pack manifest from the content service: any text reads or is refused, never a crash, and its
// check never fails; the files and items of a manifest that reads are written back to texts that read the same.
#include <nlohmann/json.hpp>

#include "fuzz_support.hpp"
#include "zr_content/model/manifest.hpp"
#include "zr_content/model/pack_check.hpp"

namespace {

template <class T, class F>
void check_round_trip(const T& record, F reader) {
    zr_json::Writer w;
    zr_content::model::pack::write_json(w, record);
    auto again = reader(nlohmann::json::parse(std::move(w).text()));
    ZR_FUZZ_CHECK(again && *again == record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace pack = zr_content::model::pack;
    auto manifest = zr_content::model::manifest::parse_pack_manifest(zr_fuzz::text_of(data, size), "manifest.json");
    if (!manifest) return 0;
    for (const auto& file : manifest->files) check_round_trip(file, pack::read_pack_file);
    for (const auto& item : manifest->zorvanta.items) check_round_trip(item, pack::read_pack_item);
    check_round_trip(manifest->dependencies, pack::read_pack_dependencies);
    // The check lists problems and never fails; an unsupported format stands alone.
    auto problems = zr_content::model::pack_check::check_manifest(*manifest);
    if (manifest->format_version != 1) ZR_FUZZ_CHECK(problems.size() == 1);
    ZR_FUZZ_CHECK(problems.empty() == zr_content::model::pack_check::check_pack_manifest(*manifest).has_value());
    return 0;
}

// A mod jar and its description files: any bytes give descriptions or none, never a crash.
// Each input is read as every description format and, whole, as a jar.
#include "fuzz_support.hpp"
#include "zr_mc/mods/scan.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace scan = zr_mc::mods::scan;
    auto text = zr_fuzz::text_of(data, size);
    for (auto format : {scan::DescriptionFormat::FabricModJson, scan::DescriptionFormat::QuiltModJson,
                        scan::DescriptionFormat::ModsToml, scan::DescriptionFormat::NeoForgeModsToml,
                        scan::DescriptionFormat::McmodInfo})
        for (const auto& mod : scan::read_descriptions(format, text, text))
            ZR_FUZZ_CHECK(!mod.id.empty());
    auto jar = scan::read_mod_jar_file(zr_fuzz::input_file("mod.jar", text));
    ZR_FUZZ_CHECK(!jar.problem || jar.mods.empty());
    return 0;
}

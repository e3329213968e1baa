// A game folder's files as the detail page lists them: the input as a world's level.dat, a
// resource pack's pack.mcmeta (in a folder and as the whole zip) and a mod jar; every listing
// answers, never a crash.
#include "fuzz_support.hpp"
#include "zr_mc/gamefiles/listing.hpp"

#include <filesystem>
#include <fstream>

namespace {
void put(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = zr_fuzz::text_of(data, size);
    const auto game = zr_fuzz::scratch_folder() / "game";
    put(game / "saves" / "world" / "level.dat", text);
    put(game / "resourcepacks" / "folder" / "pack.mcmeta", text);
    put(game / "resourcepacks" / "pack.zip", text);
    put(game / "mods" / "mod.jar", text);
    auto worlds = zr_mc::gamefiles::worlds::list_worlds(game);
    ZR_FUZZ_CHECK(worlds && worlds->size() == 1 && !worlds->front().name.empty());
    auto packs = zr_mc::gamefiles::packs::list_datapacks(game / "resourcepacks");
    ZR_FUZZ_CHECK(packs && packs->size() == 2);
    auto mods = zr_mc::gamefiles::fsops::list_mod_files(game / "mods");
    ZR_FUZZ_CHECK(mods && mods->size() == 1);
    return 0;
}

// The game's version files: version JSON, the version manifest, loader game-version lists and
// asset indexes, loader profiles. Any bytes give a value or an error, never a crash.
#include "fuzz_support.hpp"

#include <nlohmann/json.hpp>

#include "zr_mc/install/assets.hpp"
#include "zr_mc/loaders/profile.hpp"
#include "zr_mc/version/manifest.hpp"
#include "zr_mc/version/model.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = zr_fuzz::text_of(data, size);
    (void)zr_mc::version::model::parse_version_json(text, "fuzz.json");
    (void)zr_mc::version::model::peek_version_json(text);
    if (auto manifest = zr_mc::version::manifest::parse_version_manifest(text)) {
        for (const auto& entry : manifest->versions) (void)zr_mc::version::manifest::parse_release_time(entry.release_time);
    }
    (void)zr_mc::version::manifest::parse_release_time(text);
    (void)zr_mc::version::manifest::parse_game_version_list(text);
    (void)zr_mc::install::assets::parse_asset_index(text);
    (void)zr_mc::install::assets::parse_asset_index_file(text);
    // A loader profile as its metadata service serves it, and loader versions typed by people.
    auto served = nlohmann::json::parse(text, nullptr, false);
    if (!served.is_discarded()) (void)zr_mc::version::model::rewrite_profile_json(served, "fuzz-id", "1.20.1", "Fabric profile");
    for (auto kind : {zr_mc::loaders::LoaderKind::Fabric, zr_mc::loaders::LoaderKind::Forge, zr_mc::loaders::LoaderKind::NeoForge})
        (void)zr_mc::loaders::profile_version_id(kind, "1.20.1", text);
    return 0;
}

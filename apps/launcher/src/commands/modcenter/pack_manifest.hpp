// Which official pack of the signed content an instance follows, and that pack's manifest.
// Never an error: one of four outcomes, and each caller decides what an outcome means for it.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "zr_content/index.hpp"
#include "zr_content/model/manifest.hpp"

namespace zr_mc::instance {
struct Instance;
}

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::modcenter {

struct PackLookup {
    // The instance follows no official pack.
    struct NotManaged {};
    // It follows one, but the content index or the pack's manifest cannot be had now.
    struct Unavailable {};
    // The index lists no pack for it.
    struct NotPublished {
        std::string minecraft;                 // the instance's Minecraft version
        std::optional<std::string> suggested;  // the version its family publishes a pack for
    };
    struct Found {
        zr_content::PackRef pack;
        zr_content::model::manifest::PackManifest manifest;
    };
    std::variant<NotManaged, Unavailable, NotPublished, Found> outcome;
};

// The verified index of the content cache; only without a usable one, a refresh from the
// mirrors. None when neither gives one (nothing logged).
boost::asio::awaitable<std::optional<zr_content::RootIndex>> fetch_content_index(std::shared_ptr<state::AppState> state);

// The instance's family key: that of the index pack named by its `managedPack`, else the
// `family` of the game folder's `.zorvanta/pack-state.json` (when given, read and not empty),
// else the pack id. None without a `managedPack`. Blocking when the file is read.
std::optional<std::string> pack_family_key(const zr_content::RootIndex& index, const zr_mc::instance::Instance& instance,
                                           const std::optional<std::filesystem::path>& game_folder);

// The instance's official pack and its manifest. A manifest that cannot be had logs the
// warning "pack manifest unavailable for the mod center".
boost::asio::awaitable<PackLookup> load_pack_manifest(std::shared_ptr<state::AppState> state,
                                                      zr_mc::instance::Instance instance,
                                                      std::optional<std::filesystem::path> game_folder);

}  // namespace zorvanta_launcher_lib::commands::modcenter

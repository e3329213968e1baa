// What the game operations need of the application: the data folder, the shared HTTP client,
// the host platform and the addresses of the game's servers (settings, so that tests point
// them at loopback stand-ins).
#pragma once

#include <filesystem>
#include <string>

#include "zr_mc/game_paths.hpp"
#include "zr_mc/version/rules.hpp"
#include "zr_net/client.hpp"

namespace zr_mc {

struct GameServers {
    std::string version_manifest = "https://piston-meta.mojang.com/mc/game/version_manifest_v2.json";
    std::string asset_objects = "https://resources.download.minecraft.net";
    std::string libraries = "https://libraries.minecraft.net";
    std::string maven_central = "https://repo1.maven.org/maven2";
    std::string java_runtime_index = paths::default_java_runtime_index_url;
};

struct GameContext {
    std::filesystem::path root;  // the data folder: meta, versions, libraries, assets, natives
    zr_net::client::HttpClient client;
    version::rules::Platform platform = version::rules::Platform::host();
    GameServers servers;
};

}  // namespace zr_mc

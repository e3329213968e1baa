// The launcher side of the Play stand-ins: the launcher pointed at the stand-in version servers
// (stand_in_versions.hpp), and an instance of a stand-in version. Shared by the Play end-to-end
// test and the Play benchmark.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/java/service.hpp"
#include "state/app_state.hpp"
#include "zr_mc/instance/record.hpp"
#include "zr_net/client.hpp"
#include "zr_net/hash.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/stand_in_game.hpp"
#include "zr_testkit/stand_in_server.hpp"

#include "stand_in_versions.hpp"

namespace zr_play_stand_in {

// Points the launcher's Java service, and with it every launch, at the stand-in server; Modrinth
// at the https stand-in given (its certificate authority trusted), else at the plain stand-in,
// whose http address the Modrinth client refuses.
inline void use_stand_in_servers(const std::shared_ptr<zorvanta_launcher_lib::state::AppState>& app_state,
                                 zr_testkit::StandInServer& server,
                                 const zr_testkit::StandInServer* modrinth = nullptr) {
    namespace java = zorvanta_launcher_lib::commands::java;
    auto game = java::launcher_game_paths(*app_state);
    game.servers.modrinth_api = server.url("/modrinth/v2");
    if (modrinth) {
        auto config = game.client->config();
        config.extra_ca_file = modrinth->ca_file();
        auto client = zr_net::client::HttpClient::create(config, zr_net::client::RedirectPolicy::limited(10)).value();
        client.retries = game.client->retries;
        game.client = std::make_shared<const zr_net::client::HttpClient>(std::move(client));
        game.servers.modrinth_api = modrinth->url("/v2");
    }
    game.servers.version_manifest = server.url("/mc/game/version_manifest_v2.json");
    game.servers.asset_objects = server.url("/objects");
    game.servers.libraries = server.url("/no-libraries");
    game.servers.maven_central = server.url("/no-maven");
    game.servers.loaders.fabric_meta = server.url("/fabric/v2");
    game.servers.loaders.quilt_meta = server.url("/quilt/v3");
    game.servers.loaders.forge_maven = server.url("/forge-maven/");
    game.servers.loaders.neoforge_maven = server.url("/neoforge/releases/");
    game.servers.loaders.forge_maven_metadata = server.url("/forge-maven/net/minecraftforge/forge/maven-metadata.xml");
    game.servers.loaders.forge_promotions = server.url("/forge-promotions.json");
    game.servers.loaders.neoforge_maven_metadata = server.url("/neoforge/releases/net/neoforged/neoforge/maven-metadata.xml");
    game.servers.loaders.neoforge_legacy_maven_metadata = server.url("/neoforge/releases/net/neoforged/forge/maven-metadata.xml");
    game.java_runtime_index_url = server.url("/no-runtimes.json");
    auto service = std::make_shared<java::JavaService>(app_state, game, nullptr);
    app_state->java = service;
    java::install_service(service);
}

// Whether the instance's player commands leave their marks in the game folder.
enum class Hooks { Marks, None };

inline void write_instance(const std::filesystem::path& data, const std::string& id, const std::string& version,
                           std::optional<std::string> java_path = std::nullopt, Hooks hooks = Hooks::Marks,
                           zr_mc::instance::InstanceLoader loader = {}) {
    zr_mc::instance::Instance instance;
    instance.id = id;
    instance.name = id;
    instance.mc_version = version;
    instance.loader = std::move(loader);
    instance.java = {zr_mc::instance::JavaSetting::Custom{java_path.value_or(zr_testkit::stand_in_game().java.string())}};
    instance.memory = {256, 512};
    if (hooks == Hooks::Marks) {
        instance.hooks.pre_launch = R"(printf '%s' "$INST_ID" > before.txt)";
        // The game "took" four screenshots by the time the post-exit command has run.
        instance.hooks.post_exit =
            R"(printf '%s' "$INST_NAME" > after.txt; mkdir -p screenshots; for i in 1 2 3 4; do touch screenshots/s$i.png; done)";
    }
    zr_testkit::write_file(data / "instances" / id / "instance.json", zr_mc::instance::write_instance(instance).value());
    std::filesystem::create_directories(data / "instances" / id / "minecraft");
}

}  // namespace zr_play_stand_in

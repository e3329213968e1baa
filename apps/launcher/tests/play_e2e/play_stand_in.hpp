// The stand-ins a Play runs against: a version served by a loopback stand-in of the version
// servers whose game is the stand-in game, and an instance of it. Shared by the Play end-to-end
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
#include "zr_net/hash.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/stand_in_game.hpp"
#include "zr_testkit/stand_in_server.hpp"

namespace zr_play_stand_in {

inline std::string sha1_hex(std::string_view bytes) {
    zr_net::hash::Hasher hasher(zr_net::hash::HashKind::Sha1);
    hasher.update(bytes);
    return zr_net::hash::hex_digest(std::move(hasher));
}

// Serves a version whose game is the stand-in, doing `steps`; one asset object, no libraries.
// Answers the version's manifest entry.
inline nlohmann::json serve_version(zr_testkit::StandInServer& server, const std::string& id,
                                    const std::vector<std::string>& steps,
                                    std::chrono::milliseconds client_delay = std::chrono::milliseconds(0)) {
    using nlohmann::json;
    using zr_testkit::Response;
    const auto& game = zr_testkit::stand_in_game();
    const std::string object = "asset of " + id;
    const auto hash = sha1_hex(object);
    server.route("GET", "/objects/" + hash.substr(0, 2) + "/" + hash, Response::file(object));
    const auto index = json{{"objects", {{"minecraft/lang/" + id + ".json", {{"hash", hash}, {"size", object.size()}}}}}}.dump();
    server.route("GET", "/indexes/" + id + ".json", Response::file(index));
    // The game's class is found in the stand-in's folder before the client jar is looked at.
    const std::string client = "client of " + id;
    server.route("GET", "/client/" + id + ".jar", Response::file(client).with_delay(client_delay));
    json game_args = {"--username", "${auth_player_name}"};
    for (const auto& step : steps) game_args.push_back(step);
    const auto document = json{
        {"id", id},
        {"type", "release"},
        {"mainClass", game.main_class},
        {"arguments", {{"game", game_args}, {"jvm", {"-cp", game.classes.string() + ":${classpath}"}}}},
        {"assetIndex", {{"id", id}, {"url", server.url("/indexes/" + id + ".json")}, {"sha1", sha1_hex(index)}, {"size", index.size()}}},
        {"assets", id},
        {"downloads", {{"client", {{"url", server.url("/client/" + id + ".jar")}, {"sha1", sha1_hex(client)}, {"size", client.size()}}}}},
        {"javaVersion", {{"component", "java-runtime-delta"}, {"majorVersion", 17}}},
        {"libraries", json::array()},
    }.dump();
    server.route("GET", "/v1/" + id + ".json", Response::file(document));
    return {{"id", id}, {"type", "release"}, {"url", server.url("/v1/" + id + ".json")}, {"time", "2026-08-17T10:00:00+00:00"},
            {"releaseTime", "2026-08-17T10:00:00+00:00"}, {"sha1", sha1_hex(document)}, {"complianceLevel", 1}};
}

// Serves the version manifest listing `versions`, the first being the latest.
inline void serve_manifest(zr_testkit::StandInServer& server, const std::vector<nlohmann::json>& versions) {
    using nlohmann::json;
    const auto latest = versions.front().at("id");
    server.route("GET", "/mc/game/version_manifest_v2.json",
                 zr_testkit::Response::json(
                     json{{"latest", {{"release", latest}, {"snapshot", latest}}}, {"versions", versions}}.dump()));
}

// Points the launcher's Java service, and with it every launch, at the stand-in server.
inline void use_stand_in_servers(const std::shared_ptr<zorvanta_launcher_lib::state::AppState>& app_state,
                                 zr_testkit::StandInServer& server) {
    namespace java = zorvanta_launcher_lib::commands::java;
    auto game = java::launcher_game_paths(*app_state);
    game.servers.version_manifest = server.url("/mc/game/version_manifest_v2.json");
    game.servers.asset_objects = server.url("/objects");
    game.servers.libraries = server.url("/no-libraries");
    game.java_runtime_index_url = server.url("/no-runtimes.json");
    auto service = std::make_shared<java::JavaService>(app_state, game, nullptr);
    app_state->java = service;
    java::install_service(service);
}

// Whether the instance's player commands leave their marks in the game folder.
enum class Hooks { Marks, None };

inline void write_instance(const std::filesystem::path& data, const std::string& id, const std::string& version,
                           std::optional<std::string> java_path = std::nullopt, Hooks hooks = Hooks::Marks) {
    zr_mc::instance::Instance instance;
    instance.id = id;
    instance.name = id;
    instance.mc_version = version;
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

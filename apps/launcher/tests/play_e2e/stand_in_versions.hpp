// A loopback stand-in of the game's version servers whose versions run the stand-in game: what
// the Play tests serve, from the page's road and from the real launcher's window.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "zr_net/hash.hpp"
#include "zr_testkit/stand_in_game.hpp"
#include "zr_testkit/stand_in_server.hpp"

namespace zr_play_stand_in {

inline std::string digest_hex(zr_net::hash::HashKind kind, std::string_view bytes) {
    zr_net::hash::Hasher hasher(kind);
    hasher.update(bytes);
    return zr_net::hash::hex_digest(std::move(hasher));
}

inline std::string sha1_hex(std::string_view bytes) { return digest_hex(zr_net::hash::HashKind::Sha1, bytes); }

// Where a version's game begins: its main class and the class path in front of the installed
// one. Empty parts are the stand-in game's own.
struct GameEntry {
    std::string main_class;
    std::string class_path;
};

// Serves a version whose game is the stand-in, doing `steps`; one asset object, no libraries.
inline nlohmann::json serve_version(zr_testkit::StandInServer& server, const std::string& id, const std::vector<std::string>& steps,
                   std::chrono::milliseconds client_delay = std::chrono::milliseconds(0), GameEntry entry = {}) {
    const auto& game = zr_testkit::stand_in_game();
    if (entry.main_class.empty()) entry.main_class = game.main_class;
    if (entry.class_path.empty()) entry.class_path = game.classes.string();
    const std::string object = "asset of " + id;
    const auto hash = sha1_hex(object);
    server.route("GET", "/objects/" + hash.substr(0, 2) + "/" + hash, zr_testkit::Response::file(object));
    const auto index = nlohmann::json{{"objects", {{"minecraft/lang/" + id + ".json", {{"hash", hash}, {"size", object.size()}}}}}}.dump();
    server.route("GET", "/indexes/" + id + ".json", zr_testkit::Response::file(index));
    // The game's class is found in the stand-in's folder before the client jar is looked at.
    const std::string client = "client of " + id;
    server.route("GET", "/client/" + id + ".jar", zr_testkit::Response::file(client).with_delay(client_delay));
    nlohmann::json game_args = {"--username", "${auth_player_name}"};
    for (const auto& step : steps) game_args.push_back(step);
    const auto document = nlohmann::json{
        {"id", id},
        {"type", "release"},
        {"mainClass", entry.main_class},
        {"arguments", {{"game", game_args}, {"jvm", {"-cp", entry.class_path + ":${classpath}"}}}},
        {"assetIndex", {{"id", id}, {"url", server.url("/indexes/" + id + ".json")}, {"sha1", sha1_hex(index)}, {"size", index.size()}}},
        {"assets", id},
        {"downloads", {{"client", {{"url", server.url("/client/" + id + ".jar")}, {"sha1", sha1_hex(client)}, {"size", client.size()}}}}},
        {"javaVersion", {{"component", "java-runtime-delta"}, {"majorVersion", 17}}},
        {"libraries", nlohmann::json::array()},
    }.dump();
    server.route("GET", "/v1/" + id + ".json", zr_testkit::Response::file(document));
    return {{"id", id}, {"type", "release"}, {"url", server.url("/v1/" + id + ".json")}, {"time", "2026-08-17T10:00:00+00:00"},
            {"releaseTime", "2026-08-17T10:00:00+00:00"}, {"sha1", sha1_hex(document)}, {"complianceLevel", 1}};
}

// The manifest listing `versions`, the first one as the latest.
inline void serve_manifest(zr_testkit::StandInServer& server, const std::vector<nlohmann::json>& versions) {
    const auto latest = versions.front().at("id");
    server.route("GET", "/mc/game/version_manifest_v2.json",
                 zr_testkit::Response::json(
                     nlohmann::json{{"latest", {{"release", latest}, {"snapshot", latest}}}, {"versions", versions}}.dump()));
}

}  // namespace zr_play_stand_in

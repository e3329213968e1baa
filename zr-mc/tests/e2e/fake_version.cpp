#include "fake_version.hpp"

#include "../support.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>
#include <set>

namespace zr_mc_e2e {
namespace {

std::string pattern_bytes(std::size_t size, std::uint64_t seed) {
    std::string out(size, '\0');
    std::uint64_t state = seed * 6364136223846793005ull + 1442695040888963407ull;
    for (auto& c : out) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        c = static_cast<char>(state >> 56);
    }
    return out;
}

nlohmann::json artifact(const std::string& origin, const FakeFile& file, const std::string& relative) {
    return {{"path", relative}, {"url", origin + file.path}, {"sha1", zr_mc_test::sha1_hex(file.bytes)}, {"size", file.bytes.size()}};
}

}  // namespace

FakeVersion make_fake_version(const std::string& origin, std::size_t object_count, std::size_t big_library) {
    FakeVersion version;
    auto add = [&](std::string path, std::string bytes) -> const FakeFile& {
        version.total_bytes += bytes.size();
        version.files.push_back({std::move(path), std::move(bytes)});
        return version.files.back();
    };

    nlohmann::json objects = nlohmann::json::object();
    for (std::size_t i = 0; i < object_count; ++i) {
        auto bytes = pattern_bytes(100 + (i * 7919) % 1900, i + 1);
        auto hash = zr_mc_test::sha1_hex(bytes);
        objects["minecraft/sounds/s" + std::to_string(i) + ".ogg"] = {{"hash", hash}, {"size", bytes.size()}};
        if (version.objects.emplace(hash, bytes).second) add("/objects/" + hash.substr(0, 2) + "/" + hash, bytes);
    }
    version.object_count = version.objects.size();
    auto index_text = nlohmann::json{{"objects", objects}}.dump();
    auto index_file = add("/indexes/fake.json", index_text);

    nlohmann::json libraries = nlohmann::json::array();
    auto library = [&](const std::string& name, const std::string& relative, std::string bytes) {
        const auto& file = add("/libraries/" + relative, std::move(bytes));
        libraries.push_back({{"name", name}, {"downloads", {{"artifact", artifact(origin, file, relative)}}}});
    };
    library("com.example:small:1.0", "com/example/small/1.0/small-1.0.jar", pattern_bytes(20'000, 11));
    library("com.example:big:1.0", "com/example/big/1.0/big-1.0.jar", pattern_bytes(big_library, 12));
    library("org.lwjgl:lwjgl:3.3.1:natives-linux", "org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-linux.jar",
            zr_mc_test::make_zip({{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"},
                                  {"linux/x64/org/lwjgl/liblwjgl.so", pattern_bytes(30'000, 13)},
                                  {"linux/x64/org/lwjgl/liblwjgl.so.sha1", "x", false}}));
    // An old-style library whose native jar comes through its natives map.
    auto old_jar = zr_mc_test::make_zip({{"libopenal.so.1", pattern_bytes(5'000, 14)}, {"META-INF/X", "x"}});
    const auto& old_file = add("/libraries/org/old/openal/1/openal-1-natives-linux.jar", old_jar);
    libraries.push_back({{"name", "org.old:openal:1"},
                         {"natives", {{"linux", "natives-linux"}, {"windows", "natives-windows"}}},
                         {"downloads", {{"classifiers", {{"natives-linux", artifact(origin, old_file, "org/old/openal/1/openal-1-natives-linux.jar")}}}}}});
    libraries.push_back({{"name", "com.example:mac-only:1.0"}, {"rules", {{{"action", "allow"}, {"os", {{"name", "osx"}}}}}}});

    const auto& client = add("/versions/fake-1/client.jar", pattern_bytes(200'000, 15));
    const auto& logging = add("/logging/client-1.12.xml", "<Configuration/>");
    nlohmann::json document = {
        {"id", version.id},
        {"type", "release"},
        {"mainClass", "net.minecraft.client.main.Main"},
        {"releaseTime", "2026-08-17T10:00:00+00:00"},
        {"arguments",
         {{"game", {"--username", "${auth_player_name}"}},
          {"jvm", {"-Djava.library.path=${natives_directory}", "-cp", "${classpath}"}}}},
        {"assetIndex",
         {{"id", "fake"}, {"url", origin + index_file.path}, {"sha1", zr_mc_test::sha1_hex(index_text)}, {"size", index_text.size()}}},
        {"assets", "fake"},
        {"downloads",
         {{"client", {{"url", origin + client.path}, {"sha1", zr_mc_test::sha1_hex(client.bytes)}, {"size", client.bytes.size()}}}}},
        {"logging",
         {{"client",
           {{"argument", "-Dlog4j.configurationFile=${path}"},
            {"type", "log4j2-xml"},
            {"file", {{"id", "client-1.12.xml"}, {"url", origin + logging.path}, {"sha1", zr_mc_test::sha1_hex(logging.bytes)}, {"size", logging.bytes.size()}}}}}}},
        {"javaVersion", {{"component", "java-runtime-delta"}, {"majorVersion", 21}}},
        {"libraries", libraries},
    };
    auto document_text = document.dump(2);
    const auto& document_file = add("/v1/packages/fake-1.json", document_text);
    version.manifest_json = nlohmann::json{
        {"latest", {{"release", version.id}, {"snapshot", version.id}}},
        {"versions",
         {{{"id", version.id}, {"type", "release"}, {"url", origin + document_file.path}, {"time", "2026-08-17T10:00:00+00:00"},
           {"releaseTime", "2026-08-17T10:00:00+00:00"}, {"sha1", zr_mc_test::sha1_hex(document_text)}, {"complianceLevel", 1}}}}}
                                .dump();
    return version;
}

void serve(zr_testkit::StandInServer& server, const FakeVersion& version, Serving serving) {
    server.route("GET", "/mc/game/version_manifest_v2.json", zr_testkit::Response::json(version.manifest_json));
    // Each object's bytes are kept once and served without a copy per request.
    auto objects = std::make_shared<std::map<std::string, std::shared_ptr<const std::string>>>();
    for (const auto& [hash, bytes] : version.objects) objects->emplace(hash, std::make_shared<const std::string>(bytes));
    for (const auto& file : version.files) {
        if (file.path.starts_with("/objects/")) continue;
        bool corrupt = std::find(serving.corrupt.begin(), serving.corrupt.end(), file.path) != serving.corrupt.end();
        bool cut = std::find(serving.cut_once.begin(), serving.cut_once.end(), file.path) != serving.cut_once.end();
        auto bytes = file.bytes;
        if (corrupt) bytes[bytes.size() / 2] ^= 0x5A;
        if (cut) {
            auto first = std::make_shared<std::atomic<bool>>(true);
            server.route("GET", file.path, [bytes, first](const zr_testkit::Request&) {
                if (first->exchange(false)) return zr_testkit::Response::cut(bytes, bytes.size() / 2);
                return zr_testkit::Response::file(bytes);
            });
        } else {
            server.route("GET", file.path, zr_testkit::Response::file(std::move(bytes)));
        }
    }
    server.route_prefix("GET", "/objects/", [objects](const zr_testkit::Request& request) {
        auto path = request.path();
        auto hash = path.substr(path.rfind('/') + 1);
        auto found = objects->find(hash);
        if (found == objects->end()) return zr_testkit::Response::status_only(404);
        return zr_testkit::Response::shared_file(found->second);
    });
}

}  // namespace zr_mc_e2e

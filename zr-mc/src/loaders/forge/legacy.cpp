#include <algorithm>

#include "text.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/loaders/forge/install.hpp"
#include "zr_net/hash.hpp"

namespace zr_mc::loaders::forge {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string strip_trailing_slashes(std::string text) {
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

// An old installer's address, brought to the current repository and to https.
std::string current_url(std::string url, const GameServers& servers) {
    const auto& old_http = servers.loaders.forge_old_maven_http;
    const auto& old_https = servers.loaders.forge_old_maven_https;
    if (!old_http.empty() && url.starts_with(old_http))
        return strip_trailing_slashes(servers.loaders.forge_maven) + url.substr(old_http.size());
    if (!old_https.empty() && url.starts_with(old_https))
        return strip_trailing_slashes(servers.loaders.forge_maven) + url.substr(old_https.size());
    if (url.starts_with("http://")) return "https://" + url.substr(7);
    return url;
}

}  // namespace

void set_library_checksum(json& version, std::size_t index, const std::string& sha1, std::uint64_t size) {
    if (!version.is_object()) return;
    auto libraries = version.find("libraries");
    if (libraries == version.end() || !libraries->is_array() || index >= libraries->size()) return;
    auto& element = (*libraries)[index];
    if (!element.is_object()) return;
    json* target = &element;
    if (auto downloads = element.find("downloads"); downloads != element.end() && downloads->is_object())
        if (auto artifact = downloads->find("artifact"); artifact != downloads->end() && artifact->is_object())
            target = &*artifact;
    (*target)["sha1"] = sha1;
    (*target)["size"] = size;
}

json legacy_artifact_downloads(const std::string& universal_path) {
    return json{{"artifact", {{"path", universal_path}, {"url", ""}}}};
}

std::expected<LegacyPlan, Error> run_legacy_forge_installer(const LegacyInstall& install, const json& version_info,
                                                            std::string_view id, std::string_view minecraft,
                                                            const GameServers& servers) {
    if (install.minecraft && *install.minecraft != minecraft)
        return std::unexpected(Error::invalid_data("this Forge installer is for Minecraft " + *install.minecraft + ", not " +
                                                   std::string(minecraft)));
    auto coordinate = parse_coordinate(install.path);
    if (!coordinate) return std::unexpected(coordinate.error());
    LegacyPlan plan;
    plan.universal_path = maven_path(*coordinate);
    const auto first = install.file_path.find_first_not_of('/');
    if (first == std::string::npos) return std::unexpected(Error::invalid_data("legacy install profile has no filePath"));
    plan.file_path = install.file_path.substr(first);
    if (!version_info.is_object()) return std::unexpected(Error::invalid_data("legacy versionInfo is not an object"));
    json profile = version_info;
    json old_libraries = profile.contains("libraries") ? std::move(profile["libraries"]) : json::array();
    if (!old_libraries.is_array()) old_libraries = json::array();
    json libraries = json::array();
    bool forge_found = false;
    for (auto& element : old_libraries) {
        if (!element.is_object()) continue;
        auto name = element.find("name");
        if (name == element.end() || !name->is_string()) continue;
        if (auto clientreq = element.find("clientreq"); clientreq != element.end() && clientreq->is_boolean() && !clientreq->get<bool>())
            continue;
        std::vector<std::string> checksums;
        if (auto listed = element.find("checksums"); listed != element.end() && listed->is_array())
            for (const auto& sum : *listed)
                if (sum.is_string() && !text::is_blank(sum.get_ref<const std::string&>()))
                    checksums.push_back(text::ascii_lower(text::trim(sum.get_ref<const std::string&>())));
        for (const char* key : {"checksums", "clientreq", "serverreq", "comment"}) element.erase(key);
        const std::string library_name = element["name"].get<std::string>();
        auto parsed = parse_coordinate(library_name);
        if (!forge_found && (library_name == install.path || (parsed && maven_path(*parsed) == plan.universal_path))) {
            forge_found = true;
            element.erase("url");
            element["downloads"] = legacy_artifact_downloads(plan.universal_path);
            plan.forge_index = libraries.size();
            libraries.push_back(std::move(element));
            continue;
        }
        std::optional<std::string> kept_url;
        if (auto url = element.find("url"); url != element.end()) {
            std::string rewritten;
            if (url->is_string()) rewritten = current_url(std::string(text::trim(url->get_ref<const std::string&>())), servers);
            if (rewritten.empty()) {
                element.erase("url");
            } else {
                *url = rewritten;
                kept_url = rewritten;
            }
        }
        if (!checksums.empty() && parsed) {
            const auto path = maven_path(*parsed);
            plan.checked_libraries.push_back(
                {path, library_repositories(servers, kept_url, path), std::move(checksums), libraries.size()});
        }
        libraries.push_back(std::move(element));
    }
    if (!forge_found) {
        libraries.insert(libraries.begin(), json{{"name", install.path}, {"downloads", legacy_artifact_downloads(plan.universal_path)}});
        for (auto& checked : plan.checked_libraries) ++checked.index;
        plan.forge_index = 0;
    }
    profile["libraries"] = std::move(libraries);
    auto jar = profile.find("jar");
    if (jar == profile.end() || !jar->is_string() || text::is_blank(jar->get_ref<const std::string&>()))
        profile["jar"] = std::string(minecraft);
    auto rewritten = version::model::rewrite_profile_json(std::move(profile), id, minecraft, "Forge versionInfo");
    if (!rewritten) return std::unexpected(rewritten.error());
    plan.profile = std::move(*rewritten);
    return plan;
}

std::optional<std::pair<std::string, std::uint64_t>> existing_file_digest(const fs::path& path,
                                                                          const std::vector<std::string>& checksums) {
    std::error_code error;
    const auto status = fs::status(path, error);
    if (error || !fs::is_regular_file(status)) return std::nullopt;
    const auto size = fs::file_size(path, error);
    if (error) return std::nullopt;
    auto digest = zr_net::hash::file_digest_blocking(path, zr_net::hash::HashKind::Sha1);
    if (!digest || std::ranges::find(checksums, *digest) == checksums.end()) return std::nullopt;
    return std::make_pair(std::move(*digest), size);
}

}  // namespace zr_mc::loaders::forge

// The Modrinth API client: addresses from path segments and query pairs, requests with their
// own retries and rate-limit waits, answers with their keys rewritten to camelCase and read
// into records, and the choice of the newest version of a project that fits an instance.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include "zr_mc/error.hpp"
#include "zr_mc/modrinth/models.hpp"
#include "zr_net/error.hpp"

namespace zr_net::client {
class HttpClient;
}

namespace zr_mc::modrinth {

using models::ModrinthVersion;

// The shipped API address is zr_mc::GameServers::modrinth_api, a setting so that tests point it
// at a stand-in.

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

class ModrinthClient {
public:
    // The base address is stored without trailing slashes.
    ModrinthClient(std::string base, std::shared_ptr<const zr_net::client::HttpClient> http);

    const std::string& base() const { return base_; }
    const std::shared_ptr<const zr_net::client::HttpClient>& http() const { return http_; }

    // The wait before retry n is this shifted left by n (500, 1000, 2000 ms); tests shorten it.
    std::chrono::milliseconds retry_base{500};

    // The base address with the segments (each percent-encoded, so a slash stays in its segment)
    // and the query (form-encoded). An empty, "." or ".." segment, or a base address that is not
    // an absolute https address, is refused before anything is sent.
    std::expected<std::string, Error> endpoint(const std::vector<std::string>& segments, const QueryPairs& query) const;

    // One request with up to three retries (transport failures, 408, 5xx, and 429 after the
    // wait the answer asks for). The answer's JSON, or none for a 404.
    boost::asio::awaitable<std::expected<std::optional<nlohmann::json>, zr_net::error::DownloadError>> send(
        std::string method, std::string url, const nlohmann::json* body = nullptr) const;

    // GET of a list of versions; 404 is NotFound "Modrinth {path}".
    boost::asio::awaitable<std::expected<std::vector<ModrinthVersion>, Error>> get_versions(
        std::vector<std::string> segments, QueryPairs query) const;
    // GET version/{id}; none on 404.
    boost::asio::awaitable<std::expected<std::optional<ModrinthVersion>, Error>> get_version(std::string id) const;
    // GET project/{id}/version, asking for no changelogs; the filters are sent when not empty.
    boost::asio::awaitable<std::expected<std::vector<ModrinthVersion>, Error>> list_project_versions(
        std::string project_id, std::vector<std::string> loaders, std::vector<std::string> game_versions) const;

private:
    std::string base_;
    std::shared_ptr<const zr_net::client::HttpClient> http_;
};

// The wait a 429 answer asks for: "x-ratelimit-reset", else "retry-after", in seconds, clamped
// to 1..60; 2 s when neither reads as a number. `header` looks a header up by name.
std::chrono::milliseconds modrinth_rate_limit(const std::function<std::optional<std::string>(std::string_view)>& header);

// Rewrites every object key, at every depth, from snake_case to camelCase.
void camel_case_keys(nlohmann::json& value);
std::string camel_case_key(std::string_view key);

// What an instance accepts; an empty list accepts anything.
struct ModrinthResolveTarget {
    std::vector<std::string> loaders;
    std::vector<std::string> game_versions;
    // Loaders compare with ASCII case folded, game versions exactly.
    bool accepts(const ModrinthVersion& version) const;
};

// ModrinthResolveTarget { loaders: ["quilt", "fabric"], game_versions: ["1.20.1"] }
std::string to_string(const ModrinthResolveTarget& target);

// The first fitting release in the API's order, else beta, else alpha, else any fitting one.
const ModrinthVersion* best_compatible_version(const std::vector<ModrinthVersion>& versions,
                                               const ModrinthResolveTarget& target);

// The newest version of the project that fits; none when nothing fits.
boost::asio::awaitable<std::expected<std::optional<ModrinthVersion>, Error>> latest_compatible_version(
    const ModrinthClient& client, std::string project_id, ModrinthResolveTarget target);

}  // namespace zr_mc::modrinth

#include "zr_mc/version/resolve.hpp"

#include "files.hpp"
#include "text.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/loaders/forge/libraries.hpp"
#include "zr_mc/paths.hpp"

#include <zr_log/log.hpp>
#include <zr_net/download.hpp>
#include <zr_rt/runtime.hpp>

#include <unordered_set>

namespace zr_mc::version::resolve {
namespace {

constexpr std::string_view log_target = "zr_mc::version::resolve";
constexpr std::size_t chain_limit = 16;

template <class T>
void take_if_absent(std::optional<T>& child, std::optional<T>& parent) {
    if (!child) child = std::move(parent);
}

std::optional<std::pair<model::Artifact, std::string>> client_download(const model::VersionJson& version) {
    auto found = version.downloads.find("client");
    if (found == version.downloads.end()) return std::nullopt;
    return std::pair{found->second, version.id};
}


}  // namespace

std::string library_key(const model::Library& library) {
    auto coordinate = loaders::forge::parse_coordinate(library.name);
    if (!coordinate) return library.name;
    std::string key = coordinate->group + ":" + coordinate->artifact;
    if (coordinate->classifier) key += ":" + *coordinate->classifier;
    return key;
}

model::VersionJson inherit(model::VersionJson child, model::VersionJson parent) {
    child.inherits_from.reset();
    take_if_absent(child.type, parent.type);
    take_if_absent(child.main_class, parent.main_class);
    take_if_absent(child.asset_index, parent.asset_index);
    take_if_absent(child.assets, parent.assets);
    take_if_absent(child.logging, parent.logging);
    take_if_absent(child.release_time, parent.release_time);
    take_if_absent(child.java_version, parent.java_version);

    std::unordered_set<std::string> replaced;
    for (const auto& library : child.libraries) replaced.insert(library_key(library));
    for (auto& library : parent.libraries)
        if (!replaced.contains(library_key(library))) child.libraries.push_back(std::move(library));

    // The older single-text game arguments of a child replace the parent's game list.
    bool child_has_text_arguments = child.minecraft_arguments.has_value();
    if (parent.arguments) {
        auto merged = std::move(*parent.arguments);
        if (child_has_text_arguments) merged.game.clear();
        if (child.arguments) {
            for (auto& argument : child.arguments->game) merged.game.push_back(std::move(argument));
            for (auto& argument : child.arguments->jvm) merged.jvm.push_back(std::move(argument));
        }
        child.arguments = std::move(merged);
    }
    take_if_absent(child.minecraft_arguments, parent.minecraft_arguments);
    return child;
}

std::expected<ResolvedVersion, Error> merge_chain(std::vector<model::VersionJson> chain) {
    if (chain.empty()) return std::unexpected(Error::invalid_data("empty version chain"));
    ResolvedVersion resolved;
    resolved.id = chain.front().id;
    for (const auto& document : chain) resolved.chain.push_back(document.id);

    // The jar rule looks at the documents as loaded, before the fold.
    std::optional<std::size_t> declaring;
    for (std::size_t i = 0; i < chain.size() && !declaring; ++i)
        if (chain[i].jar && !text::is_blank(*chain[i].jar)) declaring = i;
    auto take_client_from = [&](std::size_t start) {
        for (std::size_t i = start; i < chain.size(); ++i)
            if (auto client = client_download(chain[i])) {
                resolved.client = std::move(client->first);
                resolved.client_source = std::move(client->second);
                return;
            }
    };
    if (declaring) {
        resolved.jar = std::string(text::trim(*chain[*declaring].jar));
        const model::VersionJson* named = nullptr;
        for (const auto& document : chain)
            if (document.id == resolved.jar) {
                named = &document;
                break;
            }
        if (auto client = named ? client_download(*named) : std::nullopt) {
            resolved.client = std::move(client->first);
            resolved.client_source = std::move(client->second);
        } else {
            take_client_from(*declaring);
        }
    } else {
        resolved.jar = chain.front().id;
        take_client_from(0);
    }

    auto merged = std::move(chain.back());
    for (std::size_t i = chain.size() - 1; i-- > 0;) merged = inherit(std::move(chain[i]), std::move(merged));

    if (!merged.main_class || text::is_blank(*merged.main_class))
        return std::unexpected(Error::invalid_data("version " + resolved.id + " has no mainClass"));
    resolved.main_class = std::string(text::trim(*merged.main_class));
    resolved.version_type = merged.type.value_or("release");
    if (merged.release_time) resolved.release_time = manifest::parse_release_time(*merged.release_time);
    if (merged.arguments) resolved.arguments = std::move(*merged.arguments);
    resolved.minecraft_arguments = std::move(merged.minecraft_arguments);
    resolved.libraries = std::move(merged.libraries);
    resolved.asset_index = std::move(merged.asset_index);
    resolved.assets = std::move(merged.assets);
    resolved.java_version = std::move(merged.java_version);
    resolved.logging = std::move(merged.logging);
    return resolved;
}

boost::asio::awaitable<std::expected<std::optional<model::VersionJson>, Error>> read_installed_version_json(
    const paths::GamePaths& context, std::string id) {
    auto path = paths::version_json_path(context.data_dir, id);
    if (!path) co_return std::unexpected(path.error());
    auto read = [&path] { return files::read_if_present(*path); };
    auto bytes = co_await zr_rt::spawn_blocking(read);
    if (!bytes) co_return std::unexpected(bytes.error());
    if (!*bytes) co_return std::optional<model::VersionJson>{};
    auto version = model::parse_version_json(**bytes, path->string());
    if (!version) co_return std::unexpected(version.error());
    if (version->id.empty()) version->id = id;
    co_return std::optional<model::VersionJson>(std::move(*version));
}

boost::asio::awaitable<std::expected<model::VersionJson, Error>> ensure_version_json(
    const paths::GamePaths& context, std::string id, const manifest::VersionManifest* manifest) {
    const manifest::ManifestVersion* entry = manifest ? manifest->find(id) : nullptr;
    if (entry) {
        auto path = paths::version_json_path(context.data_dir, entry->id);
        if (!path) co_return std::unexpected(path.error());
        auto download = zr_net::download::Download::with_sha1(entry->url, *path, entry->sha1);
        zr_net::download::DownloadOptions options;
        options.concurrency = 1;
        auto fetched = co_await zr_net::download::download_file(std::move(download), *context.client, options);
        if (!fetched) {
            if (fetched.error().kind == zr_net::error::DownloadErrorKind::Cancelled)
                co_return std::unexpected(Error::cancelled());
            co_return std::unexpected(
                Error::from_download(fetched.error()));
        }
    }
    auto installed = co_await read_installed_version_json(context, entry ? entry->id : id);
    if (!installed) co_return std::unexpected(installed.error());
    if (*installed) co_return std::move(**installed);
    if (manifest) co_return std::unexpected(Error::version_not_found(id));
    ZR_WARN(log_target, "version JSON missing and no manifest available (offline)", {"id", id});
    co_return std::unexpected(Error::offline());
}

boost::asio::awaitable<std::expected<ResolvedVersion, Error>> resolve_version(
    const paths::GamePaths& context, std::string id, const manifest::VersionManifest* manifest) {
    std::vector<model::VersionJson> chain;
    std::optional<std::string> next = std::move(id);
    while (next) {
        bool seen = false;
        for (const auto& document : chain) seen = seen || document.id == *next;
        if (seen || chain.size() >= chain_limit)
            co_return std::unexpected(Error::invalid_data("inheritsFrom loop at " + *next));
        auto document = co_await ensure_version_json(context, *next, manifest);
        if (!document) co_return std::unexpected(document.error());
        next.reset();
        if (document->inherits_from && !text::is_blank(*document->inherits_from)) next = *document->inherits_from;
        chain.push_back(std::move(*document));
    }
    co_return merge_chain(std::move(chain));
}

}  // namespace zr_mc::version::resolve

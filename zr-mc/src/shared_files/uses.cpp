#include "zr_mc/shared_files.hpp"

#include "text.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/loaders/profile.hpp"
#include "zr_mc/loaders/forge/libraries.hpp"
#include "zr_mc/version/model.hpp"

#include <zr_json/json.hpp>
#include <zr_json/strict.hpp>
#include <zr_log/log.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace zr_mc::shared_files {
namespace fs = std::filesystem;
using zr_json::Json;

namespace {

constexpr std::string_view log_target = "zr_mc::shared_files";
constexpr std::size_t chain_limit = 16;

using text::trim;

std::string normalise_relative_path(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    auto first = path.find_first_not_of('/');
    return first == std::string::npos ? std::string() : path.substr(first);
}

bool safe_component(std::string_view text) {
    return !text.empty() && text != "." && text != ".." &&
           text.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

using loaders::forge::maven_path;
using loaders::forge::parse_coordinate;
using loaders::forge::with_classifier;

bool present(const std::optional<std::string>& text) { return text && !text::is_blank(*text); }

// ---- Version documents ----

struct Document {
    std::optional<version::model::VersionJson> version;  // nothing: it could not be read
    bool json_present = false;
};

std::optional<std::string> read_text(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return text;
}

// The files a loader marker lists, when it reads.
std::optional<std::vector<std::string>> marker_files(std::string_view text) {
    auto document = zr_json::parse_strict(text);
    if (!document)
        return std::nullopt;
    static constexpr std::string_view fields[] = {"format", "kind", "minecraft", "loader", "files"};
    auto source = zr_json::RecordSource::open(*document, "LoaderMarker", 5);
    if (!source)
        return std::nullopt;
    const Json* values[5];
    for (std::size_t i = 0; i < 5; ++i) {
        values[i] = source->find(fields[i], i);
        if (values[i] == nullptr)
            return std::nullopt;
    }
    if (!zr_json::read_u32(*values[0]) || !zr_json::read_word(*values[1], loaders::loader_kind_words) ||
        !zr_json::read_string(*values[2]) || !zr_json::read_string(*values[3]) || !values[4]->is_array())
        return std::nullopt;
    std::vector<std::string> paths;
    for (const auto& file : *values[4]) {
        static constexpr std::string_view file_fields[] = {"path", "sha1", "size"};
        auto record = zr_json::RecordSource::open(file, "MarkerFile", 3);
        if (!record)
            return std::nullopt;
        const Json* path = record->find(file_fields[0], 0);
        const Json* sha1 = record->find(file_fields[1], 1);
        const Json* size = record->find(file_fields[2], 2);
        if (!path || !sha1 || !size)
            return std::nullopt;
        auto text_path = zr_json::read_string(*path);
        if (!text_path || !zr_json::read_string(*sha1) || !zr_json::read_u64(*size))
            return std::nullopt;
        paths.push_back(std::move(*text_path));
    }
    return paths;
}

// The loader profile's folder, or none when the instance's texts cannot make one.
std::optional<std::string> loader_profile_folder(LoaderKind kind, std::string_view game, std::string_view loader) {
    auto id = loaders::profile_version_id(kind, game, loader);
    if (!id) return std::nullopt;
    return std::move(*id);
}

}  // namespace

std::optional<std::string> profile_version_id(LoaderKind kind, std::string_view game, std::string_view loader) {
    return loader_profile_folder(kind, game, loader);
}

std::optional<LibraryFile> library_download(const Json& library, const LibraryServers& servers) {
    auto read = version::model::library_from_value(library);
    if (!read)
        return std::nullopt;
    GameServers bases;
    bases.libraries = servers.game_libraries;
    bases.maven_central = servers.maven_central;
    auto artifact = loaders::forge::library_artifact(bases, *read);
    if (!artifact)
        return std::nullopt;
    LibraryFile file;
    file.size = artifact->size;
    file.path = std::move(artifact->path);
    file.urls = std::move(artifact->urls);
    if (artifact->checksum) {
        auto kind = HashKind::Sha1;
        switch (artifact->checksum->kind) {
        case zr_net::hash::HashKind::Sha1: kind = HashKind::Sha1; break;
        case zr_net::hash::HashKind::Sha256: kind = HashKind::Sha256; break;
        case zr_net::hash::HashKind::Sha512: kind = HashKind::Sha512; break;
        }
        file.hash = ExpectedHash{kind, artifact->checksum->hex};
    }
    return file;
}

StoreUse find_store_use(const fs::path& root, const std::vector<InstanceUse>& instances, const ScanContext& context) {
    StoreUse use;
    // Every version folder's document, read once.
    std::map<std::string, Document> documents;
    for (const auto& entry : list_entries(root / "versions")) {
        struct stat info {};
        if (entry.name.starts_with('.') || entry.path.filename().string() != entry.name ||
            ::stat(entry.path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue;
        Document document;
        if (auto text = read_text(entry.path / (entry.name + ".json"))) {
            document.json_present = true;
            if (auto read = version::model::parse_version_json(*text, entry.name))
                document.version = std::move(*read);
        }
        if (document.version && present(document.version->inherits_from))
            use.inherits_from[entry.name] = *document.version->inherits_from;
        documents.emplace(entry.name, std::move(document));
    }
    auto parent_of = [&](const std::string& name) -> std::optional<std::string> {
        if (auto found = use.inherits_from.find(name); found != use.inherits_from.end())
            return found->second;
        return std::nullopt;
    };
    auto chain = [&](const std::string& name) {
        std::vector<std::string> out = {name};
        while (out.size() < chain_limit) {
            auto parent = parent_of(out.back());
            if (!parent || std::find(out.begin(), out.end(), *parent) != out.end())
                break;
            out.push_back(*parent);
        }
        return out;
    };
    auto built_on = [&](const std::string& id) {
        for (const auto& [name, document] : documents) {
            if (name == id)
                continue;
            auto members = chain(name);
            if (std::find(members.begin(), members.end(), id) != members.end())
                use.versions.insert(name);
        }
    };

    for (const auto& extra : context.extra_versions)
        if (auto id = trim(extra); !id.empty())
            use.versions.emplace(id);
    for (const auto& instance : instances) {
        std::string id(trim(instance.version));
        if (id.empty())
            continue;
        use.versions.insert(id);
        if (instance.loader == LoaderKind::Vanilla)
            continue;
        if (!instance.loader || !instance.loader_version) {
            built_on(id);
            continue;
        }
        if (auto profile = loader_profile_folder(*instance.loader, id, *instance.loader_version))
            use.versions.insert(*profile);
        else
            built_on(id);
    }
    // What the used versions build on and borrow their jar from.
    std::vector<std::string> work(use.versions.begin(), use.versions.end());
    while (!work.empty()) {
        auto name = work.back();
        work.pop_back();
        auto found = documents.find(name);
        if (found == documents.end() || !found->second.version)
            continue;
        const auto& jar = found->second.version->jar;
        for (auto next : {parent_of(name), present(jar) ? jar : std::nullopt})
            if (next && use.versions.insert(*next).second)
                work.push_back(*next);
    }

    for (const auto& name : use.versions) {
        auto found = documents.find(name);
        if (found == documents.end())
            continue;
        const auto& document = found->second;
        if (!document.version) {
            ZR_INFO(log_target, "a used version has no readable JSON; keeping libraries and assets", {"id", name},
                    {"present", document.json_present});
            use.complete = false;
            continue;
        }
        const auto& read = *document.version;
        bool needs_marker = false;
        const GameServers bases;
        for (const auto& library : read.libraries) {
            auto keep = [&](std::string path) { use.library_paths.insert(normalise_relative_path(std::move(path))); };
            if (auto download = loaders::forge::library_artifact(bases, library)) {
                keep(download->path);
                if (download->urls.empty())
                    needs_marker = true;
            }
            auto coordinate = parse_coordinate(library.name);
            if (coordinate)
                keep(maven_path(*coordinate));
            if (library.downloads && library.downloads->classifiers) {
                for (const auto& [classifier, artifact] : *library.downloads->classifiers) {
                    if (present(artifact.path))
                        keep(*artifact.path);
                    else if (coordinate)
                        keep(maven_path(with_classifier(*coordinate, classifier)));
                }
            }
            if (coordinate && library.natives) {
                for (const auto& [system, pattern] : *library.natives) {
                    for (std::string_view bits : {"32", "64"}) {
                        auto classifier = pattern;
                        for (auto at = classifier.find("${arch}"); at != std::string::npos;
                             at = classifier.find("${arch}", at + bits.size()))
                            classifier.replace(at, 7, bits);
                        keep(maven_path(with_classifier(*coordinate, classifier)));
                    }
                }
            }
        }
        std::optional<std::vector<std::string>> marker;
        if (safe_component(name))
            if (auto text = read_text(root / "versions" / name / "zorvanta-loader.json"))
                marker = marker_files(*text);
        if (marker) {
            for (auto& path : *marker) {
                auto normal = normalise_relative_path(path);
                if (normal.starts_with("libraries/"))
                    use.library_paths.insert(normal.substr(10));
            }
        } else if (needs_marker) {
            ZR_INFO(log_target, "a used loader profile has no installer record; keeping libraries and assets",
                    {"id", name});
            use.complete = false;
        }
        if (read.logging && read.logging->client && read.logging->client->file &&
            !trim(read.logging->client->file->id).empty())
            use.log_configs.insert(read.logging->client->file->id);
        std::optional<std::string> asset_index;
        std::optional<std::string> component;
        for (const auto& member_name : chain(name)) {
            auto other = documents.find(member_name);
            if (other == documents.end() || !other->second.version)
                continue;
            const auto& doc = *other->second.version;
            if (!asset_index) {
                if (doc.asset_index) {
                    if (!trim(doc.asset_index->id).empty())
                        asset_index = doc.asset_index->id;
                } else if (present(doc.assets)) {
                    asset_index = doc.assets;
                }
            }
            if (!component && doc.java_version && present(doc.java_version->component))
                component = doc.java_version->component;
        }
        use.asset_indexes.insert(asset_index.value_or("legacy"));
        use.runtime_components.insert(component.value_or("jre-legacy"));
    }
    return use;
}

SharedScan find_unused_shared_files(const fs::path& root, const std::vector<InstanceUse>& instances,
                                    const ScanContext& context) {
    auto use = find_store_use(root, instances, context);
    return judge_unused(root, use, context);
}

std::expected<RemovalStats, Error> delete_unused_shared_files(const fs::path& root,
                                                              const std::vector<InstanceUse>& instances,
                                                              const ScanContext& context,
                                                              const std::vector<std::string>& ids,
                                                              const std::function<bool()>& stopped,
                                                              const RemovalProgress& progress) {
    sweep_buried(root);
    auto scan = find_unused_shared_files(root, instances, context);
    return delete_chosen(root, scan, ids, stopped, progress);
}

}  // namespace zr_mc::shared_files

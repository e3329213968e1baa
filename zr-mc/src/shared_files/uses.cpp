#include "zr_mc/shared_files.hpp"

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

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A text member that is present and not blank.
std::optional<std::string> text_of(const Json& object, std::string_view key) {
    if (!object.is_object())
        return std::nullopt;
    auto found = object.find(std::string(key));
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    auto text = found->get<std::string>();
    if (trim(text).empty())
        return std::nullopt;
    return text;
}

const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object())
        return nullptr;
    auto found = object.find(std::string(key));
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

std::optional<std::uint64_t> size_of(const Json& object) {
    const auto* value = member(object, "size");
    if (value == nullptr)
        return std::nullopt;
    auto read = zr_json::read_u64(*value);
    return read ? std::optional<std::uint64_t>(*read) : std::nullopt;
}

std::string normalise_relative_path(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    auto first = path.find_first_not_of('/');
    return first == std::string::npos ? std::string() : path.substr(first);
}

bool safe_component(std::string_view text) {
    return !text.empty() && text != "." && text != ".." &&
           text.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// ---- Maven coordinates ----

struct Coordinate {
    std::string group, artifact, version;
    std::optional<std::string> classifier;
    std::string extension = "jar";
};

bool good_pieces(std::string_view part) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= part.size(); ++i) {
        if (i < part.size() && part[i] != '.')
            continue;
        auto piece = part.substr(start, i - start);
        start = i + 1;
        if (piece.empty() || piece == "." || piece == ".." ||
            piece.find_first_of(std::string_view("/\\\0 ", 4)) != std::string_view::npos)
            return false;
    }
    return true;
}

std::optional<Coordinate> parse_coordinate(std::string_view text) {
    text = trim(text);
    Coordinate out;
    if (auto at = text.find('@'); at != std::string_view::npos) {
        out.extension = std::string(text.substr(at + 1));
        if (out.extension.empty())
            return std::nullopt;
        text = text.substr(0, at);
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == ':') {
            parts.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    if (parts.size() != 3 && parts.size() != 4)
        return std::nullopt;
    out.group = parts[0];
    out.artifact = parts[1];
    out.version = parts[2];
    if (parts.size() == 4)
        out.classifier = parts[3];
    for (const auto& part : parts)
        if (!good_pieces(part))
            return std::nullopt;
    if (!good_pieces(out.extension))
        return std::nullopt;
    return out;
}

std::string maven_path(const Coordinate& c) {
    auto group = c.group;
    std::replace(group.begin(), group.end(), '.', '/');
    auto file = c.artifact + "-" + c.version + (c.classifier ? "-" + *c.classifier : "") + "." + c.extension;
    return group + "/" + c.artifact + "/" + c.version + "/" + file;
}

Coordinate with_classifier(Coordinate c, std::string classifier) {
    c.classifier = std::move(classifier);
    return c;
}

std::vector<std::string> library_repositories(const std::optional<std::string>& own, const std::string& path,
                                              const LibraryServers& servers) {
    std::vector<std::string> out;
    for (const auto& base : {own.value_or(""), servers.game_libraries, servers.maven_central}) {
        std::string_view trimmed = trim(base);
        while (!trimmed.empty() && trimmed.back() == '/')
            trimmed.remove_suffix(1);
        if (trimmed.empty())
            continue;
        auto address = std::string(trimmed) + "/" + path;
        if (std::find(out.begin(), out.end(), address) == out.end())
            out.push_back(std::move(address));
    }
    return out;
}

std::optional<ExpectedHash> checksum(const Json& object, std::string_view key, HashKind kind) {
    if (auto text = text_of(object, key))
        return ExpectedHash{kind, lower_ascii(trim(*text))};
    return std::nullopt;
}

std::optional<ExpectedHash> library_checksum(const Json& library) {
    if (auto sha1 = checksum(library, "sha1", HashKind::Sha1))
        return sha1;
    if (auto sha256 = checksum(library, "sha256", HashKind::Sha256))
        return sha256;
    return checksum(library, "sha512", HashKind::Sha512);
}

// ---- Version documents ----

struct Document {
    std::optional<Json> json;  // nothing: it could not be read or did not parse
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

// A version document reads when it is an object whose list of libraries, if any, is a list.
std::optional<Json> parse_version_document(std::string_view text) {
    auto document = zr_json::parse_strict(text);
    if (!document || !document->is_object())
        return std::nullopt;
    if (const auto* libraries = member(*document, "libraries"); libraries && !libraries->is_array())
        return std::nullopt;
    return std::move(*document);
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

std::optional<std::string> profile_version_id(LoaderKind kind, std::string_view game, std::string_view loader) {
    auto id = std::string(trim(game));
    if (!safe_component(id))
        return std::nullopt;
    if (kind == LoaderKind::Vanilla)
        return id;
    std::string version(trim(loader));
    bool drop_game = kind != LoaderKind::NeoForge || id == "1.20.1";
    if (drop_game && version.starts_with(id + "-"))
        version = version.substr(id.size() + 1);
    if (kind == LoaderKind::Forge)
        version = version.substr(0, version.find('-'));
    if (version.empty() || std::any_of(version.begin(), version.end(), [](unsigned char c) {
            return c <= 0x20 || c == 0x7F || c == '/' || c == ':' || c == '\\';
        }))
        return std::nullopt;
    std::string name;
    switch (kind) {
    case LoaderKind::Fabric:
        name = "fabric-loader-" + version + "-" + id;
        break;
    case LoaderKind::Quilt:
        name = "quilt-loader-" + version + "-" + id;
        break;
    case LoaderKind::Forge:
        name = id + "-forge-" + version;
        break;
    case LoaderKind::NeoForge:
        name = id == "1.20.1" ? id + "-neoforge-" + version : "neoforge-" + version;
        break;
    case LoaderKind::Vanilla:
        name = id;
        break;
    }
    if (!safe_component(name))
        return std::nullopt;
    return name;
}

}  // namespace

std::optional<LibraryFile> library_download(const Json& library, const LibraryServers& servers) {
    const auto* downloads = member(library, "downloads");
    const auto* artifact = downloads ? member(*downloads, "artifact") : nullptr;
    bool has_natives = member(library, "natives") != nullptr;
    if (!downloads && has_natives)
        return std::nullopt;
    if (downloads && !artifact && (member(*downloads, "classifiers") != nullptr || has_natives))
        return std::nullopt;
    auto name = text_of(library, "name");
    auto coordinate = name ? parse_coordinate(*name) : std::nullopt;
    auto own_url = text_of(library, "url");
    LibraryFile file;
    if (artifact) {
        if (auto path = text_of(*artifact, "path"))
            file.path = *path;
        else if (coordinate)
            file.path = maven_path(*coordinate);
        else
            return std::nullopt;
        const auto* url = member(*artifact, "url");
        if (url == nullptr)
            file.urls = library_repositories(own_url, file.path, servers);
        else if (auto address = text_of(*artifact, "url"))
            file.urls = {*address};
        file.hash = checksum(*artifact, "sha1", HashKind::Sha1);
        if (!file.hash)
            file.hash = library_checksum(library);
        file.size = size_of(*artifact);
        if (!file.size)
            file.size = size_of(library);
        return file;
    }
    if (!coordinate)
        return std::nullopt;
    file.path = maven_path(*coordinate);
    file.urls = library_repositories(own_url, file.path, servers);
    file.hash = library_checksum(library);
    file.size = size_of(library);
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
            document.json = parse_version_document(*text);
        }
        if (document.json) {
            if (auto parent = text_of(*document.json, "inheritsFrom"))
                use.inherits_from[entry.name] = *parent;
        }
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
        if (auto profile = profile_version_id(*instance.loader, id, *instance.loader_version))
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
        if (found == documents.end() || !found->second.json)
            continue;
        for (auto next : {parent_of(name), text_of(*found->second.json, "jar")})
            if (next && use.versions.insert(*next).second)
                work.push_back(*next);
    }

    for (const auto& name : use.versions) {
        auto found = documents.find(name);
        if (found == documents.end())
            continue;
        const auto& document = found->second;
        if (!document.json) {
            ZR_INFO(log_target, "a used version has no readable JSON; keeping libraries and assets", {"id", name},
                    {"present", document.json_present});
            use.complete = false;
            continue;
        }
        const auto& json = *document.json;
        bool needs_marker = false;
        if (const auto* libraries = member(json, "libraries")) {
            for (const auto& library : *libraries) {
                if (!library.is_object())
                    continue;  // a malformed entry is dropped, as the version reader drops it
                auto keep = [&](std::string path) { use.library_paths.insert(normalise_relative_path(std::move(path))); };
                auto download = library_download(library);
                if (download) {
                    keep(download->path);
                    if (download->urls.empty())
                        needs_marker = true;
                }
                auto name_text = text_of(library, "name");
                auto coordinate = name_text ? parse_coordinate(*name_text) : std::nullopt;
                if (coordinate)
                    keep(maven_path(*coordinate));
                const auto* downloads = member(library, "downloads");
                if (const auto* classifiers = downloads ? member(*downloads, "classifiers") : nullptr;
                    classifiers && classifiers->is_object()) {
                    for (auto it = classifiers->begin(); it != classifiers->end(); ++it) {
                        if (auto path = text_of(it.value(), "path"))
                            keep(*path);
                        else if (coordinate)
                            keep(maven_path(with_classifier(*coordinate, it.key())));
                    }
                }
                if (const auto* natives = member(library, "natives"); coordinate && natives && natives->is_object()) {
                    for (auto it = natives->begin(); it != natives->end(); ++it) {
                        if (!it.value().is_string())
                            continue;
                        for (std::string_view bits : {"32", "64"}) {
                            auto classifier = it.value().get<std::string>();
                            for (auto at = classifier.find("${arch}"); at != std::string::npos;
                                 at = classifier.find("${arch}", at + bits.size()))
                                classifier.replace(at, 7, bits);
                            keep(maven_path(with_classifier(*coordinate, classifier)));
                        }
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
        if (const auto* logging = member(json, "logging"))
            if (const auto* client = member(*logging, "client"))
                if (const auto* file = member(*client, "file"))
                    if (auto id = text_of(*file, "id"))
                        use.log_configs.insert(*id);
        std::optional<std::string> asset_index;
        std::optional<std::string> component;
        for (const auto& member_name : chain(name)) {
            auto other = documents.find(member_name);
            if (other == documents.end() || !other->second.json)
                continue;
            const auto& doc = *other->second.json;
            if (!asset_index) {
                const auto* index = member(doc, "assetIndex");
                auto candidate = index ? text_of(*index, "id") : text_of(doc, "assets");
                if (candidate)
                    asset_index = candidate;
            }
            if (!component)
                if (const auto* java = member(doc, "javaVersion"))
                    component = text_of(*java, "component");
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

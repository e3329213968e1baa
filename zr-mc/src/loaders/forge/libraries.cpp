#include "zr_mc/loaders/forge/libraries.hpp"

#include "text.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/safe_path.hpp"
#include "zr_mc/version/resolve.hpp"

#include <zr_json/json.hpp>
#include <zr_log/log.hpp>

#include <algorithm>
#include <unordered_set>

namespace zr_mc::loaders::forge {
namespace {

using version::model::Artifact;
using version::model::Library;
using version::rules::Arch;
using version::rules::OsKind;
using version::rules::Platform;

bool is_unsafe_part(std::string_view part) {
    return part.empty() || part == "." || part == ".." ||
           part.find_first_of(std::string_view("/\\\0 ", 4)) != std::string_view::npos;
}

std::optional<std::string> present(const std::optional<std::string>& text) {
    if (!text || text::is_blank(*text)) return std::nullopt;
    return *text;
}

std::optional<zr_net::hash::Checksum> checksum_of(const std::optional<std::string>& text, zr_net::hash::HashKind kind) {
    if (!text || text::is_blank(*text)) return std::nullopt;
    return zr_net::hash::Checksum{text::ascii_lower(text::trim(*text)), kind};
}

std::optional<zr_net::hash::Checksum> library_checksum(const Library& library) {
    using zr_net::hash::HashKind;
    if (auto sum = checksum_of(library.sha1, HashKind::Sha1)) return sum;
    if (auto sum = checksum_of(library.sha256, HashKind::Sha256)) return sum;
    return checksum_of(library.sha512, HashKind::Sha512);
}

std::string trim_base(std::string_view base) {
    auto trimmed = text::trim(base);
    while (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
    return std::string(trimmed);
}

}  // namespace

std::expected<MavenCoordinate, Error> parse_coordinate(std::string_view raw) {
    auto refuse = [&] { return std::unexpected(Error::invalid_data("maven coordinate `" + std::string(raw) + "`")); };
    auto text = text::trim(raw);
    MavenCoordinate coordinate;
    if (auto at = text.rfind('@'); at != std::string_view::npos) {
        coordinate.extension = std::string(text.substr(at + 1));
        if (coordinate.extension.empty()) return refuse();
        text = text.substr(0, at);
    }
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        auto colon = text.find(':', start);
        pieces.emplace_back(text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (pieces.size() != 3 && pieces.size() != 4) return refuse();
    coordinate.group = pieces[0];
    coordinate.artifact = pieces[1];
    coordinate.version = pieces[2];
    if (pieces.size() == 4) coordinate.classifier = pieces[3];
    std::string_view group = coordinate.group;
    std::size_t from = 0;
    while (true) {
        auto dot = group.find('.', from);
        if (is_unsafe_part(group.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from)))
            return refuse();
        if (dot == std::string_view::npos) break;
        from = dot + 1;
    }
    if (is_unsafe_part(coordinate.artifact) || is_unsafe_part(coordinate.version) ||
        is_unsafe_part(coordinate.extension) || (coordinate.classifier && is_unsafe_part(*coordinate.classifier)))
        return refuse();
    return coordinate;
}

MavenCoordinate with_classifier(MavenCoordinate coordinate, std::string classifier) {
    coordinate.classifier = std::move(classifier);
    return coordinate;
}

std::string maven_path(const MavenCoordinate& c) {
    std::string group = c.group;
    std::replace(group.begin(), group.end(), '.', '/');
    std::string file = c.artifact + "-" + c.version + (c.classifier ? "-" + *c.classifier : "") + "." + c.extension;
    return group + "/" + c.artifact + "/" + c.version + "/" + file;
}

std::string maven_url(std::string_view base, const MavenCoordinate& coordinate) {
    std::string trimmed(base);
    while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
    return trimmed + "/" + maven_path(coordinate);
}

std::vector<std::string> library_repositories(const GameServers& servers, const std::optional<std::string>& own_url,
                                              std::string_view path) {
    std::vector<std::string> urls;
    auto add = [&](std::string_view base) {
        auto url = trim_base(base) + "/" + std::string(path);
        if (std::find(urls.begin(), urls.end(), url) == urls.end()) urls.push_back(std::move(url));
    };
    if (own_url && !text::is_blank(*own_url)) add(*own_url);
    add(servers.libraries);
    add(servers.maven_central);
    return urls;
}

std::optional<LibraryArtifact> library_artifact(const GameServers& servers, const Library& library) {
    const Artifact* artifact =
        library.downloads && library.downloads->artifact ? &*library.downloads->artifact : nullptr;
    if (!artifact && (library.natives || (library.downloads && library.downloads->classifiers))) return std::nullopt;
    LibraryArtifact out;
    if (artifact && present(artifact->path)) {
        out.path = *artifact->path;
    } else {
        auto coordinate = parse_coordinate(library.name);
        if (!coordinate) return std::nullopt;
        out.path = maven_path(*coordinate);
    }
    if (artifact && artifact->url) {
        if (!text::is_blank(*artifact->url)) out.urls.push_back(*artifact->url);
    } else {
        out.urls = library_repositories(servers, library.url, out.path);
    }
    out.checksum = artifact ? checksum_of(artifact->sha1, zr_net::hash::HashKind::Sha1) : std::nullopt;
    if (!out.checksum) out.checksum = library_checksum(library);
    out.size = artifact && artifact->size ? artifact->size : library.size;
    return out;
}

std::optional<std::string> natives_classifier(const Library& library, const Platform& platform) {
    if (!library.natives) return std::nullopt;
    for (const auto& [key, value] : *library.natives) {
        bool names_system = (platform.os == OsKind::Windows && key == "windows") ||
                            (platform.os == OsKind::MacOs && (key == "osx" || key == "macos")) ||
                            (platform.os == OsKind::Linux && key == "linux");
        if (!names_system) continue;
        std::string classifier = value;
        std::string bits = version::rules::is_64_bit(platform.arch) ? "64" : "32";
        for (std::size_t at; (at = classifier.find("${arch}")) != std::string::npos;) classifier.replace(at, 7, bits);
        return classifier;
    }
    return std::nullopt;
}

std::optional<LibraryArtifact> library_native_download(const GameServers& servers, const Library& library,
                                                       const Platform& platform) {
    auto classifier = natives_classifier(library, platform);
    if (!classifier) return std::nullopt;
    auto coordinate = parse_coordinate(library.name);
    std::optional<std::string> coordinate_path;
    if (coordinate) coordinate_path = maven_path(with_classifier(*coordinate, *classifier));
    LibraryArtifact out;
    const Artifact* entry = nullptr;
    if (library.downloads && library.downloads->classifiers)
        if (auto found = library.downloads->classifiers->find(*classifier); found != library.downloads->classifiers->end())
            entry = &found->second;
    if (entry) {
        if (auto path = present(entry->path))
            out.path = *path;
        else if (coordinate_path)
            out.path = *coordinate_path;
        else
            return std::nullopt;
        if (auto url = present(entry->url))
            out.urls.push_back(*url);
        else
            out.urls = library_repositories(servers, library.url, out.path);
        out.checksum = checksum_of(entry->sha1, zr_net::hash::HashKind::Sha1);
        out.size = entry->size;
        return out;
    }
    if (!coordinate_path) return std::nullopt;
    out.path = *coordinate_path;
    out.urls = library_repositories(servers, library.url, out.path);
    return out;
}

std::optional<std::string> name_native_classifier(const Library& library) {
    auto coordinate = parse_coordinate(library.name);
    if (!coordinate || !coordinate->classifier || !coordinate->classifier->starts_with("natives-")) return std::nullopt;
    return coordinate->classifier;
}

bool native_classifier_fits(const Platform& platform, std::string_view classifier) {
    if (!classifier.starts_with("natives-")) return false;
    auto rest = classifier.substr(8);
    OsKind os = OsKind::Other;
    for (auto [word, kind] : {std::pair{"windows", OsKind::Windows}, std::pair{"macos", OsKind::MacOs},
                              std::pair{"osx", OsKind::MacOs}, std::pair{"linux", OsKind::Linux}}) {
        if (rest.starts_with(word)) {
            os = kind;
            rest.remove_prefix(std::string_view(word).size());
            break;
        }
    }
    if (os == OsKind::Other) return false;
    Arch arch;
    if (rest.empty() || rest == "-x64" || rest == "-x86_64" || rest == "-amd64" || rest == "-patch") {
        arch = Arch::X86_64;
    } else {
        if (!rest.starts_with("-")) return false;
        arch = version::rules::normalize_arch(rest.substr(1));
        if (arch == Arch::Other) return false;
    }
    return os == platform.os && arch == platform.arch;
}

std::vector<std::string> extract_exclusions(const Library& library) {
    std::vector<std::string> exclude;
    if (library.extract) exclude = library.extract->exclude;
    if (std::find(exclude.begin(), exclude.end(), "META-INF/") == exclude.end()) exclude.emplace_back("META-INF/");
    return exclude;
}

zr_net::download::Download library_download(const LibraryArtifact& artifact, std::filesystem::path destination) {
    zr_net::download::Download download;
    download.size = artifact.size;
    download.urls = artifact.urls;
    download.path = std::move(destination);
    download.expected = artifact.checksum;
    return download;
}

std::expected<LibraryPlan, Error> install_libraries(const std::filesystem::path& root, const GameServers& servers,
                                                    const version::resolve::ResolvedVersion& version,
                                                    const Platform& platform) {
    LibraryPlan plan;
    std::unordered_set<std::string> on_class_path, native_paths;
    const version::rules::RuleFeatures no_features;
    auto add_native = [&](const std::filesystem::path& path, const Library& library, bool flat) {
        if (native_paths.insert(path.string()).second) plan.natives.push_back({path, extract_exclusions(library), flat});
    };
    for (const auto& library : version.libraries) {
        if (library.clientreq == false) continue;
        if (library.rules && !version::rules::rules_allow(*library.rules, platform, no_features)) continue;
        if (auto artifact = library_artifact(servers, library)) {
            auto destination = gamefiles::library_path(root, artifact->path);
            if (!destination) return std::unexpected(destination.error());
            plan.downloads.push_back(library_download(*artifact, *destination));
            if (auto classifier = name_native_classifier(library); classifier && native_classifier_fits(platform, *classifier))
                add_native(*destination, library, true);
            if (on_class_path.insert(destination->string()).second) plan.class_path.push_back(*destination);
        }
        if (auto native = library_native_download(servers, library, platform)) {
            auto destination = gamefiles::library_path(root, native->path);
            if (!destination) return std::unexpected(destination.error());
            plan.downloads.push_back(library_download(*native, *destination));
            add_native(*destination, library, false);
        }
    }
    return plan;
}

std::vector<Library> read_installer_libraries(const std::vector<version::model::Json>& elements) {
    std::vector<Library> libraries;
    for (const auto& element : elements) {
        auto library = version::model::library_from_value(element);
        if (library)
            libraries.push_back(std::move(*library));
        else
            ZR_WARN("zr_mc::loaders::forge::installer", "skipping malformed installer library", {"error", library.error()});
    }
    return libraries;
}

std::optional<std::string> parse_sha1_text(std::string_view raw) {
    auto text = text::trim(raw);
    auto end = std::find_if(text.begin(), text.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
    std::string_view word(text.begin(), end);
    if (word.size() != 40 || !std::all_of(word.begin(), word.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    return text::ascii_lower(word);
}

}  // namespace zr_mc::loaders::forge

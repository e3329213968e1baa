#include "zr_mc/mods/scan.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "../text.hpp"
#include "install/zip.hpp"
#include "zr_mc/instance/store.hpp"

namespace zr_mc::mods::scan {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using text::trim;

namespace {

// Description files are a few kilobytes; a larger one is not read.
constexpr std::uint64_t largest_description = 1024 * 1024;
// An icon the page shows inline; a larger one is left out.
constexpr std::uint64_t largest_icon = 2 * 1024 * 1024;

struct DescriptionFile {
    DescriptionFormat format;
    std::string_view name;
};
constexpr DescriptionFile description_files[] = {
    {DescriptionFormat::FabricModJson, "fabric.mod.json"},
    {DescriptionFormat::QuiltModJson, "quilt.mod.json"},
    {DescriptionFormat::ModsToml, "META-INF/mods.toml"},
    {DescriptionFormat::NeoForgeModsToml, "META-INF/neoforge.mods.toml"},
    {DescriptionFormat::McmodInfo, "mcmod.info"},
};

bool ends_with_ascii_case(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size())
        return false;
    auto tail = text.substr(text.size() - suffix.size());
    return text::ascii_lower(tail) == text::ascii_lower(suffix);
}

// Mod descriptions are often hand-written: comments are allowed, and a text that does not
// parse describes nothing.
std::optional<Json> parse_lenient(std::string_view text) {
    auto document = Json::parse(text.begin(), text.end(), nullptr, false, true);
    if (document.is_discarded())
        return std::nullopt;
    return document;
}

std::optional<std::string> text_member(const Json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

// A manifest attribute's value: lines joined where a continuation line begins with a space.
std::optional<std::string> manifest_attribute(std::string_view manifest, std::string_view name) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at <= manifest.size() && !manifest.empty()) {
        auto end = manifest.find('\n', at);
        auto line = manifest.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && line.front() == ' ' && !lines.empty())
            lines.back() += line.substr(1);
        else
            lines.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    for (const auto& line : lines) {
        auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        auto key = trim(std::string_view(line).substr(0, colon));
        if (key.size() == name.size() && ends_with_ascii_case(key, name)) {
            auto value = trim(std::string_view(line).substr(colon + 1));
            if (!value.empty())
                return std::string(value);
        }
    }
    return std::nullopt;
}

ModDescription described(DescriptionFormat format, std::string id, std::optional<std::string> version) {
    ModDescription mod;
    mod.format = format;
    mod.id = std::move(id);
    mod.version = std::move(version);
    return mod;
}

// A person entry of a description: a plain name, or an object with a "name".
void add_people(const Json& list, std::vector<std::string>& people) {
    if (!list.is_array())
        return;
    for (const auto& item : list) {
        if (item.is_string())
            people.push_back(item.get<std::string>());
        else if (item.is_object())
            if (auto name = text_member(item, "name"))
                people.push_back(*name);
    }
}

// An icon entry: a path, or an object of sizes to paths (the largest size wins).
std::optional<std::string> icon_member(const Json& object) {
    auto found = object.find("icon");
    if (found == object.end())
        return std::nullopt;
    if (found->is_string())
        return found->get<std::string>();
    if (!found->is_object())
        return std::nullopt;
    std::optional<std::string> best;
    std::uint32_t best_size = 0;
    for (const auto& [size, path] : found->items()) {
        auto number = text::parse_u32(size);
        if (!path.is_string() || !number)
            continue;
        if (!best || *number > best_size) {
            best = path.get<std::string>();
            best_size = *number;
        }
    }
    return best;
}

std::vector<ModDescription> read_fabric(const Json& document) {
    auto id = document.is_object() ? text_member(document, "id") : std::nullopt;
    if (!id)
        return {};
    auto mod = described(DescriptionFormat::FabricModJson, *id, text_member(document, "version"));
    if (auto provides = document.find("provides"); provides != document.end() && provides->is_array())
        for (const auto& item : *provides)
            if (item.is_string())
                mod.provides.push_back(item.get<std::string>());
    mod.name = text_member(document, "name");
    mod.description = text_member(document, "description");
    if (auto authors = document.find("authors"); authors != document.end())
        add_people(*authors, mod.authors);
    mod.icon = icon_member(document);
    return {mod};
}

std::vector<ModDescription> read_quilt(const Json& document) {
    if (!document.is_object())
        return {};
    auto loader = document.find("quilt_loader");
    if (loader == document.end() || !loader->is_object())
        return {};
    auto id = text_member(*loader, "id");
    if (!id)
        return {};
    auto mod = described(DescriptionFormat::QuiltModJson, *id, text_member(*loader, "version"));
    if (auto provides = loader->find("provides"); provides != loader->end() && provides->is_array())
        for (const auto& item : *provides) {
            if (item.is_string())
                mod.provides.push_back(item.get<std::string>());
            else if (item.is_object())
                if (auto provided = text_member(item, "id"))
                    mod.provides.push_back(*provided);
        }
    if (auto metadata = loader->find("metadata"); metadata != loader->end() && metadata->is_object()) {
        mod.name = text_member(*metadata, "name");
        mod.description = text_member(*metadata, "description");
        if (auto people = metadata->find("contributors"); people != metadata->end() && people->is_object())
            for (const auto& [person, role] : people->items())
                mod.authors.push_back(person);
        mod.icon = icon_member(*metadata);
    }
    return {mod};
}

std::vector<ModDescription> read_mcmod_info(const Json& document) {
    const Json* list = &document;
    if (document.is_object())
        if (auto found = document.find("modList"); found != document.end())
            list = &*found;
    std::vector<ModDescription> mods;
    if (!list->is_array())
        return mods;
    for (const auto& item : *list)
        if (item.is_object())
            if (auto id = text_member(item, "modid")) {
                auto mod = described(DescriptionFormat::McmodInfo, *id, text_member(item, "version"));
                mod.name = text_member(item, "name");
                mod.description = text_member(item, "description");
                if (auto authors = item.find("authorList"); authors != item.end())
                    add_people(*authors, mod.authors);
                mod.icon = text_member(item, "logoFile");
                mods.push_back(std::move(mod));
            }
    return mods;
}

// A TOML string value: basic ("...", with backslash escapes) or literal ('...').
std::optional<std::string> toml_string(std::string_view value) {
    if (value.size() < 2)
        return std::nullopt;
    char quote = value.front();
    if (quote != '"' && quote != '\'')
        return std::nullopt;
    // A multi-line string spans lines this reader does not join.
    if (value.size() >= 3 && value[1] == quote && value[2] == quote)
        return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i < value.size(); ++i) {
        char c = value[i];
        if (c == quote)
            return out;
        if (c == '\\' && quote == '"' && i + 1 < value.size()) {
            char next = value[++i];
            switch (next) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                default: out += next; break;
            }
            continue;
        }
        out += c;
    }
    return std::nullopt;
}

// The `[[mods]]` tables of a Forge or NeoForge description, read line by line: each table's
// `modId` and `version`. "${file.jarVersion}" stands for the jar manifest's
// Implementation-Version.
std::vector<ModDescription> read_mods_toml(DescriptionFormat format, std::string_view text,
                                           std::string_view jar_manifest) {
    std::vector<ModDescription> mods;
    bool in_mods = false;
    std::size_t at = 0;
    while (at < text.size()) {
        auto end = text.find('\n', at);
        auto line = trim(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        at = end == std::string_view::npos ? text.size() : end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        if (line.starts_with("[[")) {
            auto close = line.find("]]");
            in_mods = close != std::string_view::npos && trim(line.substr(2, close - 2)) == "mods";
            if (in_mods)
                mods.push_back(described(format, {}, std::nullopt));
            continue;
        }
        if (line.front() == '[') {
            in_mods = false;
            continue;
        }
        auto equals = line.find('=');
        if (!in_mods || equals == std::string_view::npos)
            continue;
        auto key = trim(line.substr(0, equals));
        auto value = toml_string(trim(line.substr(equals + 1)));
        if (!value)
            continue;
        if (key == "modId")
            mods.back().id = *value;
        else if (key == "displayName")
            mods.back().name = *value;
        else if (key == "description")
            mods.back().description = *value;
        else if (key == "authors")
            mods.back().authors = {*value};
        else if (key == "logoFile")
            mods.back().icon = *value;
        else if (key == "version")
            mods.back().version = *value == "${file.jarVersion}"
                                      ? manifest_attribute(jar_manifest, "Implementation-Version")
                                      : std::optional(*value);
    }
    std::erase_if(mods, [](const ModDescription& mod) { return mod.id.empty(); });
    return mods;
}

std::optional<std::int64_t> modified_ms_of(const struct stat& status) {
    if (status.st_mtim.tv_sec < 0 || status.st_mtim.tv_nsec < 0 || status.st_mtim.tv_nsec > 999'999'999)
        return std::nullopt;
    auto seconds = static_cast<std::int64_t>(status.st_mtim.tv_sec);
    if (seconds > (INT64_MAX - 999) / 1000)
        return std::nullopt;
    return seconds * 1000 + status.st_mtim.tv_nsec / 1'000'000;
}

}  // namespace

std::optional<bool> jar_file_state(std::string_view name) {
    if (name.empty() || name.front() == '.')
        return std::nullopt;
    if (ends_with_ascii_case(name, ".jar"))
        return true;
    if (name.size() >= 13 && ends_with_ascii_case(name, ".jar.disabled"))
        return false;
    return std::nullopt;
}

std::string strip_disabled_suffix(std::string_view name) {
    if (ends_with_ascii_case(name, ".disabled"))
        name.remove_suffix(9);
    return std::string(name);
}

std::vector<ModDescription> read_descriptions(DescriptionFormat format, std::string_view text,
                                              std::string_view jar_manifest) {
    switch (format) {
        case DescriptionFormat::ModsToml:
        case DescriptionFormat::NeoForgeModsToml: return read_mods_toml(format, text, jar_manifest);
        case DescriptionFormat::FabricModJson:
        case DescriptionFormat::QuiltModJson:
        case DescriptionFormat::McmodInfo: break;
    }
    auto document = parse_lenient(text);
    if (!document)
        return {};
    switch (format) {
        case DescriptionFormat::FabricModJson: return read_fabric(*document);
        case DescriptionFormat::QuiltModJson: return read_quilt(*document);
        case DescriptionFormat::McmodInfo: return read_mcmod_info(*document);
        case DescriptionFormat::ModsToml:
        case DescriptionFormat::NeoForgeModsToml: break;
    }
    return {};
}

ModJar read_mod_jar_file(const fs::path& path) {
    ModJar jar;
    try {
        auto archive = install::zip::Archive::open(path);
        if (!archive) {
            jar.problem = archive.error().message;
            return jar;
        }
        auto text_of = [&](std::string_view name) -> std::optional<std::string> {
            for (const auto& entry : archive->entries())
                if (entry.raw_name == name) {
                    auto bytes = archive->read(entry, largest_description);
                    if (!bytes)
                        return std::nullopt;
                    return std::string(bytes->begin(), bytes->end());
                }
            return std::nullopt;
        };
        auto manifest = text_of("META-INF/MANIFEST.MF").value_or("");
        for (const auto& file : description_files)
            if (auto text = text_of(file.name)) {
                auto mods = read_descriptions(file.format, *text, manifest);
                jar.mods.insert(jar.mods.end(), mods.begin(), mods.end());
            }
        if (!jar.mods.empty() && jar.mods.front().icon) {
            auto path = std::string_view(*jar.mods.front().icon);
            while (path.starts_with("/"))
                path.remove_prefix(1);
            for (const auto& entry : archive->entries())
                if (entry.raw_name == path) {
                    if (auto bytes = archive->read(entry, largest_icon))
                        jar.icon = std::move(*bytes);
                    break;
                }
        }
    } catch (const std::exception&) {
        jar.mods.clear();
        jar.problem = "reader panicked";
    }
    return jar;
}

ModFolderScan scan_mods_folder(const fs::path& folder) {
    ModFolderScan scan{folder, {}};
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error)
        return scan;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error)
            break;
        auto name = entries->path().filename().string();
        auto enabled = jar_file_state(name);
        if (!enabled)
            continue;
        struct stat status {};
        if (::stat(entries->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        ScannedModFile file{modified_ms_of(status), name, entries->path(), nullptr,
                            static_cast<std::uint64_t>(status.st_size), *enabled};
        file.jar = std::make_shared<const ModJar>(read_mod_jar_file(file.path));
        scan.mods.push_back(std::move(file));
    }
    std::vector<std::pair<std::string, std::size_t>> keys;
    for (std::size_t i = 0; i < scan.mods.size(); ++i)
        keys.emplace_back(instance::store::lower_case(scan.mods[i].file_name), i);
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return scan.mods[a.second].file_name < scan.mods[b.second].file_name;
    });
    std::vector<ScannedModFile> sorted;
    sorted.reserve(scan.mods.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(scan.mods[key.second]));
    scan.mods = std::move(sorted);
    return scan;
}

bool declares_mod(const ModFolderScan& scan, std::string_view id) {
    for (const auto& file : scan.mods) {
        if (file.jar->problem)
            continue;
        for (const auto& mod : file.jar->mods)
            if (mod.id == id || std::find(mod.provides.begin(), mod.provides.end(), id) != mod.provides.end())
                return true;
    }
    return false;
}

}  // namespace zr_mc::mods::scan

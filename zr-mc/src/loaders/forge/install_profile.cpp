#include "install/zip.hpp"
#include "text.hpp"
#include "zr_mc/loaders/forge/install.hpp"
#include "zr_mc/loaders/forge/installer.hpp"
#include "zr_rt/runtime.hpp"

#include <algorithm>
#include <exception>
#include <limits>

namespace zr_mc::loaders::forge {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct FieldError {
    std::string message;
};

// A record's value as an object: an array is taken positionally in field order.
std::expected<json, FieldError> record_object(const json& value, std::string_view record,
                                              const std::vector<std::string_view>& fields, std::size_t required) {
    if (value.is_object()) return value;
    if (!value.is_array())
        return std::unexpected(FieldError{"invalid type: " + std::string(value.type_name()) + ", expected " +
                                          std::string(record)});
    if (value.size() > fields.size())
        return std::unexpected(FieldError{"invalid length " + std::to_string(value.size()) + ", expected " +
                                          std::string(record) + " with " + std::to_string(fields.size()) +
                                          " elements"});
    if (value.size() < required)
        return std::unexpected(FieldError{"invalid length " + std::to_string(value.size()) + ", expected " +
                                          std::string(record) + " with " + std::to_string(fields.size()) +
                                          " elements"});
    json object = json::object();
    for (std::size_t i = 0; i < value.size(); ++i) object[std::string(fields[i])] = value[i];
    return object;
}

const json* present(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

std::expected<std::string, FieldError> text_of(const json& value, std::string_view what) {
    if (!value.is_string())
        return std::unexpected(FieldError{"invalid type: " + std::string(value.type_name()) + ", expected a string for `" +
                                          std::string(what) + "`"});
    return value.get<std::string>();
}

std::expected<std::optional<std::string>, FieldError> optional_text(const json& object, const char* key) {
    if (const auto* value = present(object, key)) {
        auto read = text_of(*value, key);
        if (!read) return std::unexpected(read.error());
        return std::optional<std::string>(std::move(*read));
    }
    return std::optional<std::string>{};
}

std::expected<std::string, FieldError> required_text(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end()) return std::unexpected(FieldError{"missing field `" + std::string(key) + "`"});
    return text_of(*found, key);
}

std::expected<std::vector<std::string>, FieldError> text_list(const json& object, const char* key) {
    std::vector<std::string> list;
    auto found = object.find(key);
    if (found == object.end()) return list;
    if (!found->is_array()) return std::unexpected(FieldError{"invalid type for `" + std::string(key) + "`, expected a sequence"});
    for (const auto& item : *found) {
        auto read = text_of(item, key);
        if (!read) return std::unexpected(read.error());
        list.push_back(std::move(*read));
    }
    return list;
}

std::expected<Processor, FieldError> read_processor(const json& raw) {
    auto object = record_object(raw, "struct Processor", {"jar", "classpath", "args", "outputs", "sides"}, 1);
    if (!object) return std::unexpected(object.error());
    Processor processor;
    auto jar = required_text(*object, "jar");
    if (!jar) return std::unexpected(jar.error());
    processor.jar = std::move(*jar);
    auto classpath = text_list(*object, "classpath");
    if (!classpath) return std::unexpected(classpath.error());
    processor.classpath = std::move(*classpath);
    auto args = text_list(*object, "args");
    if (!args) return std::unexpected(args.error());
    processor.args = std::move(*args);
    if (auto found = object->find("outputs"); found != object->end()) {
        if (!found->is_object()) return std::unexpected(FieldError{"invalid type for `outputs`, expected a map"});
        for (const auto& [key, value] : found->items()) {
            auto read = text_of(value, "outputs");
            if (!read) return std::unexpected(read.error());
            processor.outputs[key] = std::move(*read);
        }
    }
    if (const auto* sides = present(*object, "sides")) {
        json holder = {{"sides", *sides}};
        auto list = text_list(holder, "sides");
        if (!list) return std::unexpected(list.error());
        processor.sides = std::move(*list);
    }
    return processor;
}

std::expected<ModernProfile, FieldError> read_modern(const json& raw) {
    auto object = record_object(raw, "struct ModernProfile", {"spec", "minecraft", "json", "data", "processors", "libraries"}, 0);
    if (!object) return std::unexpected(object.error());
    ModernProfile profile;
    if (auto found = object->find("spec"); found != object->end()) {
        if (!found->is_number_unsigned() || found->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
            return std::unexpected(FieldError{"invalid value for `spec`, expected u32"});
        profile.spec = found->get<std::uint32_t>();
    }
    auto minecraft = optional_text(*object, "minecraft");
    if (!minecraft) return std::unexpected(minecraft.error());
    profile.minecraft = std::move(*minecraft);
    auto json_path = optional_text(*object, "json");
    if (!json_path) return std::unexpected(json_path.error());
    profile.json = std::move(*json_path);
    if (auto found = object->find("data"); found != object->end()) {
        if (!found->is_object()) return std::unexpected(FieldError{"invalid type for `data`, expected a map"});
        for (const auto& [key, value] : found->items()) {
            auto entry = record_object(value, "struct SidedValue", {"client"}, 0);
            if (!entry) return std::unexpected(entry.error());
            auto client = optional_text(*entry, "client");
            if (!client) return std::unexpected(client.error());
            profile.data[key] = SidedValue{std::move(*client)};
        }
    }
    if (auto found = object->find("processors"); found != object->end()) {
        if (!found->is_array()) return std::unexpected(FieldError{"invalid type for `processors`, expected a sequence"});
        for (const auto& item : *found) {
            auto processor = read_processor(item);
            if (!processor) return std::unexpected(processor.error());
            profile.processors.push_back(std::move(*processor));
        }
    }
    if (auto found = object->find("libraries"); found != object->end()) {
        if (!found->is_array()) return std::unexpected(FieldError{"invalid type for `libraries`, expected a sequence"});
        profile.libraries = read_installer_libraries(std::vector<json>(found->begin(), found->end()));
    }
    return profile;
}

std::expected<LegacyInstall, FieldError> read_legacy(const json& raw) {
    auto object = record_object(raw, "struct LegacyInstall", {"path", "filePath", "minecraft"}, 2);
    if (!object) return std::unexpected(object.error());
    LegacyInstall install;
    auto path = required_text(*object, "path");
    if (!path) return std::unexpected(path.error());
    auto file_path = required_text(*object, "filePath");
    if (!file_path) return std::unexpected(file_path.error());
    auto minecraft = optional_text(*object, "minecraft");
    if (!minecraft) return std::unexpected(minecraft.error());
    install.path = std::move(*path);
    install.file_path = std::move(*file_path);
    install.minecraft = std::move(*minecraft);
    return install;
}

std::expected<json, std::string> parse_whole(std::string_view bytes) {
    try {
        return json::parse(bytes.begin(), bytes.end());
    } catch (const json::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

Error open_failure(const fs::path& jar, const install::zip::OpenError& error) {
    if (error.io) return Error::io(jar, error.code);
    return Error::archive(jar, error.message);
}

}  // namespace

std::expected<InstallProfile, Error> read_install_profile(std::string_view bytes, const EntryReader& entry) {
    auto value = parse_whole(bytes);
    if (!value) return std::unexpected(Error::invalid_json("install_profile.json", value.error()));
    if (value->is_object() && value->contains("install") && value->contains("versionInfo")) {
        auto install = read_legacy(value->at("install"));
        if (!install) return std::unexpected(Error::invalid_json("install_profile.json `install`", install.error().message));
        const auto& info = value->at("versionInfo");
        if (!info.is_object()) return std::unexpected(Error::invalid_data("install_profile.json `versionInfo`"));
        return InstallProfile{LegacyProfile{std::move(*install), info}};
    }
    auto profile = read_modern(*value);
    if (!profile) return std::unexpected(Error::invalid_json("install_profile.json", profile.error().message));
    std::string name = profile->json.value_or("/version.json");
    name.erase(0, name.find_first_not_of('/') == std::string::npos ? name.size() : name.find_first_not_of('/'));
    auto member = entry(name);
    if (!member) return std::unexpected(member.error());
    if (!*member) return std::unexpected(Error::invalid_data("installer has no `" + name + "`"));
    auto version = parse_whole(**member);
    if (!version) return std::unexpected(Error::invalid_json(name, version.error()));
    return InstallProfile{ModernInstall{std::move(*profile), std::move(*version)}};
}

std::expected<InstallerContents, Error> read_installer(const fs::path& jar) {
    auto archive = install::zip::Archive::open(jar);
    if (!archive) return std::unexpected(open_failure(jar, archive.error()));
    const auto& entries = archive->entries();
    auto read_member = [&](const std::string& name) -> std::expected<std::optional<std::string>, Error> {
        auto member = std::ranges::find(entries, name, &install::zip::Entry::raw_name);
        if (member == entries.end()) return std::optional<std::string>{};
        auto bytes = archive->read(*member, installer_member_limit);
        if (!bytes) return std::unexpected(Error::archive(jar, name + ": " + bytes.error()));
        return std::optional<std::string>(std::string(bytes->begin(), bytes->end()));
    };
    auto profile_bytes = read_member("install_profile.json");
    if (!profile_bytes) return std::unexpected(profile_bytes.error());
    if (!*profile_bytes)
        return std::unexpected(Error::not_supported(jar.string() + " has no install_profile.json (installer too old)"));
    auto profile = read_install_profile(**profile_bytes, read_member);
    if (!profile) return std::unexpected(profile.error());
    InstallerContents contents{std::move(*profile), {}};
    constexpr std::string_view prefix = "maven/";
    for (const auto& member : entries) {
        const auto& name = member.raw_name;
        if (name.size() > prefix.size() && name.starts_with(prefix) && !name.ends_with('/'))
            contents.maven_files.insert(name.substr(prefix.size()));
    }
    return contents;
}

boost::asio::awaitable<std::expected<InstallerContents, Error>> read_installer_async(fs::path jar) {
    std::string failure;
    try {
        auto job = [&jar] { return read_installer(jar); };
        auto read = co_await zr_rt::spawn_blocking(job);
        co_return read;
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown failure";
    }
    co_return std::unexpected(Error::archive(jar, "installer task failed: " + failure));
}

std::optional<std::string> read_main_class(std::string_view manifest) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= manifest.size()) {
        auto end = manifest.find('\n', start);
        if (end == std::string_view::npos) end = manifest.size();
        auto line = manifest.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with(' ') && !lines.empty())
            lines.back().append(line.substr(1));
        else
            lines.emplace_back(line);
        start = end + 1;
    }
    for (const auto& line : lines) {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (text::ascii_lower(text::trim(std::string_view(line).substr(0, colon))) != "main-class") continue;
        auto value = text::trim(std::string_view(line).substr(colon + 1));
        if (value.empty()) return std::nullopt;
        return std::string(value);
    }
    return std::nullopt;
}

std::expected<std::string, Error> processor_main_class(const fs::path& jar) {
    auto archive = install::zip::Archive::open(jar);
    if (!archive) return std::unexpected(open_failure(jar, archive.error()));
    const auto& entries = archive->entries();
    constexpr const char* manifest_name = "META-INF/MANIFEST.MF";
    auto member = std::ranges::find(entries, std::string(manifest_name), &install::zip::Entry::raw_name);
    if (member == entries.end()) return std::unexpected(Error::invalid_data(jar.string() + " has no manifest"));
    auto bytes = archive->read(*member, installer_member_limit);
    if (!bytes) return std::unexpected(Error::archive(jar, std::string(manifest_name) + ": " + bytes.error()));
    auto main_class = read_main_class(text::replace_invalid_utf8(std::string_view(
        reinterpret_cast<const char*>(bytes->data()), bytes->size())));
    if (!main_class) return std::unexpected(Error::invalid_data(jar.string() + " has no Main-Class"));
    return std::move(*main_class);
}

}  // namespace zr_mc::loaders::forge

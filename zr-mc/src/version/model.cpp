#include "zr_mc/version/model.hpp"

#include "text.hpp"

#include <zr_json/json.hpp>
#include <zr_json/strict.hpp>
#include <zr_log/log.hpp>

#include <algorithm>
#include <array>

namespace zr_mc::version::model {
namespace {

constexpr std::string_view log_target = "zr_mc::version::model";

template <class T>
using Read = std::expected<T, ReadError>;

// The member `key` of an object, or null when it is absent or null.
const Json* member(const Json& object, std::string_view key) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

Read<std::optional<std::string>> opt_string(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (!value) return std::optional<std::string>{};
    auto text = zr_json::read_string(*value);
    if (!text) return std::unexpected(text.error());
    return std::optional<std::string>(std::move(*text));
}

Read<std::string> required_string(const Json& object, std::string_view key) {
    auto found = object.find(key);
    if (found == object.end()) return std::unexpected(zr_json::missing_field(key));
    return zr_json::read_string(*found);
}

template <class T, Read<T> (*reader)(const Json&)>
Read<std::optional<T>> opt_number(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (!value) return std::optional<T>{};
    auto number = reader(*value);
    if (!number) return std::unexpected(number.error());
    return std::optional<T>(*number);
}
constexpr auto opt_u64 = opt_number<std::uint64_t, zr_json::read_u64>;
constexpr auto opt_u32 = opt_number<std::uint32_t, zr_json::read_u32>;

Read<std::optional<bool>> opt_bool(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (!value) return std::optional<bool>{};
    auto flag = zr_json::read_bool(*value);
    if (!flag) return std::unexpected(flag.error());
    return std::optional<bool>(*flag);
}

#define ZR_TRY_INTO(target, expression)                        \
    do {                                                        \
        auto zr_read_ = (expression);                           \
        if (!zr_read_) return std::unexpected(zr_read_.error()); \
        target = std::move(*zr_read_);                          \
    } while (false)

// A list inside a document: null gives an empty list; an element that does not read is
// dropped with a warning, so one odd entry never costs the player the whole version.
template <class T>
Read<std::vector<T>> deserialize_list_lenient(const Json* value, Read<T> (*read_element)(const Json&)) {
    std::vector<T> out;
    if (!value) return out;
    if (!value->is_array()) return std::unexpected(zr_json::invalid_type(*value, "a sequence"));
    out.reserve(value->size());
    for (const auto& element : *value) {
        auto read = read_element(element);
        if (read)
            out.push_back(std::move(*read));
        else
            ZR_WARN(log_target, "skipping malformed entry in version JSON", {"error", read.error()});
    }
    return out;
}

Read<std::map<std::string, Artifact>> deserialize_downloads_lenient(const Json* value) {
    std::map<std::string, Artifact> out;
    if (!value) return out;
    if (!value->is_object()) return std::unexpected(zr_json::invalid_type(*value, "a map"));
    for (const auto& [key, entry] : value->items()) {  // nlohmann's object is ordered by key
        auto read = artifact_from_value(entry);
        if (read)
            out.emplace(key, std::move(*read));
        else
            ZR_WARN(log_target, "skipping malformed download in version JSON", {"key", key}, {"error", read.error()});
    }
    return out;
}

Read<std::map<std::string, bool>> read_features(const Json& value) {
    if (!value.is_object()) return std::unexpected(zr_json::invalid_type(value, "a map"));
    std::map<std::string, bool> out;
    for (const auto& [key, flag] : value.items()) {
        auto read = zr_json::read_bool(flag);
        if (!read) return std::unexpected(read.error());
        out.emplace(key, *read);
    }
    return out;
}

Read<Rule> read_rule(const Json& value) {
    if (!value.is_object()) return std::unexpected(zr_json::invalid_type(value, "struct Rule"));
    Rule rule;
    auto action = value.find("action");
    if (action == value.end()) return std::unexpected(zr_json::missing_field("action"));
    static constexpr std::array<std::string_view, 2> words{"allow", "disallow"};
    if (!action->is_string()) return std::unexpected(zr_json::invalid_type(*action, "variant identifier"));
    const auto& word = action->get_ref<const std::string&>();
    if (word == "allow")
        rule.action = RuleAction::Allow;
    else if (word == "disallow")
        rule.action = RuleAction::Disallow;
    else
        return std::unexpected(zr_json::unknown_variant(word, words));
    if (const Json* os = member(value, "os")) ZR_TRY_INTO(rule.os, os_rule_from_value(*os));
    if (const Json* features = member(value, "features")) ZR_TRY_INTO(rule.features, read_features(*features));
    return rule;
}

Read<std::vector<Rule>> read_rule_list(const Json& value) {
    if (!value.is_array()) return std::unexpected(zr_json::invalid_type(value, "a sequence"));
    std::vector<Rule> rules;
    rules.reserve(value.size());
    for (const auto& element : value) {
        auto rule = read_rule(element);
        if (!rule) return std::unexpected(rule.error());
        rules.push_back(std::move(*rule));
    }
    return rules;
}

Read<std::optional<LibraryDownloads>> read_library_downloads(const Json* value) {
    if (!value) return std::optional<LibraryDownloads>{};
    if (!value->is_object()) return std::unexpected(zr_json::invalid_type(*value, "struct LibraryDownloads"));
    LibraryDownloads downloads;
    if (const Json* artifact = member(*value, "artifact")) ZR_TRY_INTO(downloads.artifact, artifact_from_value(*artifact));
    if (const Json* classifiers = member(*value, "classifiers")) {
        if (!classifiers->is_object()) return std::unexpected(zr_json::invalid_type(*classifiers, "a map"));
        std::map<std::string, Artifact> map;
        for (const auto& [key, entry] : classifiers->items()) {
            auto artifact = artifact_from_value(entry);
            if (!artifact) return std::unexpected(artifact.error());
            map.emplace(key, std::move(*artifact));
        }
        downloads.classifiers = std::move(map);
    }
    return std::optional<LibraryDownloads>(std::move(downloads));
}

Read<std::optional<ExtractRules>> read_extract(const Json* value) {
    if (!value) return std::optional<ExtractRules>{};
    if (!value->is_object()) return std::unexpected(zr_json::invalid_type(*value, "struct ExtractRules"));
    ExtractRules extract;
    if (auto exclude = value->find("exclude"); exclude != value->end()) {
        if (!exclude->is_array()) return std::unexpected(zr_json::invalid_type(*exclude, "a sequence"));
        for (const auto& element : *exclude) {
            auto text = zr_json::read_string(element);
            if (!text) return std::unexpected(text.error());
            extract.exclude.push_back(std::move(*text));
        }
    }
    return std::optional<ExtractRules>(std::move(extract));
}

Read<ArgumentValue> read_argument_value(const Json& value) {
    ArgumentValue out;
    if (value.is_string()) {
        out.texts.push_back(value.get<std::string>());
        out.single = true;
        return out;
    }
    if (value.is_array() && std::all_of(value.begin(), value.end(), [](const Json& e) { return e.is_string(); })) {
        for (const auto& element : value) out.texts.push_back(element.get<std::string>());
        return out;
    }
    return std::unexpected(ReadError("data did not match any variant of untagged enum ArgumentValue"));
}

Read<ConditionalArgument> read_conditional(const Json& value) {
    if (!value.is_object()) return std::unexpected(ReadError{});
    ConditionalArgument argument;
    if (auto rules = value.find("rules"); rules != value.end()) ZR_TRY_INTO(argument.rules, read_rule_list(*rules));
    auto entry_value = value.find("value");
    if (entry_value == value.end()) return std::unexpected(zr_json::missing_field("value"));
    ZR_TRY_INTO(argument.value, read_argument_value(*entry_value));
    return argument;
}

Read<std::optional<Arguments>> read_arguments(const Json* value) {
    if (!value) return std::optional<Arguments>{};
    if (!value->is_object()) return std::unexpected(zr_json::invalid_type(*value, "struct Arguments"));
    Arguments arguments;
    ZR_TRY_INTO(arguments.game, deserialize_list_lenient<Argument>(member(*value, "game"), argument_from_value));
    ZR_TRY_INTO(arguments.jvm, deserialize_list_lenient<Argument>(member(*value, "jvm"), argument_from_value));
    return std::optional<Arguments>(std::move(arguments));
}

Read<std::optional<AssetIndexInfo>> read_asset_index_info(const Json* value) {
    if (!value) return std::optional<AssetIndexInfo>{};
    if (!value->is_object()) return std::unexpected(zr_json::invalid_type(*value, "struct AssetIndexInfo"));
    AssetIndexInfo info;
    ZR_TRY_INTO(info.id, required_string(*value, "id"));
    ZR_TRY_INTO(info.sha1, opt_string(*value, "sha1"));
    ZR_TRY_INTO(info.size, opt_u64(*value, "size"));
    ZR_TRY_INTO(info.total_size, opt_u64(*value, "totalSize"));
    ZR_TRY_INTO(info.url, opt_string(*value, "url"));
    return std::optional<AssetIndexInfo>(std::move(info));
}

Read<std::optional<JavaVersionInfo>> read_java_version(const Json* value) {
    if (!value) return std::optional<JavaVersionInfo>{};
    if (!value->is_object()) return std::unexpected(zr_json::invalid_type(*value, "struct JavaVersionInfo"));
    JavaVersionInfo info;
    ZR_TRY_INTO(info.component, opt_string(*value, "component"));
    ZR_TRY_INTO(info.major_version, opt_u32(*value, "majorVersion"));
    return std::optional<JavaVersionInfo>(std::move(info));
}

Read<std::optional<LoggingInfo>> read_logging(const Json* value) {
    if (!value) return std::optional<LoggingInfo>{};
    if (!value->is_object()) return std::unexpected(zr_json::invalid_type(*value, "struct LoggingInfo"));
    LoggingInfo info;
    if (const Json* client = member(*value, "client")) {
        if (!client->is_object()) return std::unexpected(zr_json::invalid_type(*client, "struct LoggingConfig"));
        LoggingConfig config;
        ZR_TRY_INTO(config.argument, opt_string(*client, "argument"));
        ZR_TRY_INTO(config.type, opt_string(*client, "type"));
        if (const Json* file = member(*client, "file")) {
            if (!file->is_object()) return std::unexpected(zr_json::invalid_type(*file, "struct LoggingFile"));
            LoggingFile logging_file;
            auto id = file->find("id");
            if (id == file->end()) return std::unexpected(zr_json::missing_field("id"));
            ZR_TRY_INTO(logging_file.id, zr_json::read_string(*id));
            ZR_TRY_INTO(logging_file.sha1, opt_string(*file, "sha1"));
            ZR_TRY_INTO(logging_file.size, opt_u64(*file, "size"));
            ZR_TRY_INTO(logging_file.url, opt_string(*file, "url"));
            config.file = std::move(logging_file);
        }
        info.client = std::move(config);
    }
    return std::optional<LoggingInfo>(std::move(info));
}

// Where a repeated key fails a version document read from text: the document's own keys and
// those of its strict records; lists and maps keep the later value.
bool version_document_refuses(const std::vector<std::string>& path, std::string_view key) {
    using Keys = std::initializer_list<std::string_view>;
    auto known = [&](Keys keys) { return std::find(keys.begin(), keys.end(), key) != keys.end(); };
    if (path.empty())
        return known({"id", "inheritsFrom", "type", "mainClass", "minecraftArguments", "arguments", "libraries",
                      "assetIndex", "assets", "downloads", "javaVersion", "logging", "releaseTime", "time", "jar",
                      "complianceLevel", "minimumLauncherVersion"});
    if (path.size() == 1) {
        if (path[0] == "arguments") return known({"game", "jvm"});
        if (path[0] == "assetIndex") return known({"id", "sha1", "size", "totalSize", "url"});
        if (path[0] == "javaVersion") return known({"component", "majorVersion"});
        if (path[0] == "logging") return known({"client"});
        return false;
    }
    if (path.size() == 2 && path[0] == "logging" && path[1] == "client") return known({"argument", "file", "type"});
    if (path.size() == 3 && path[0] == "logging" && path[1] == "client" && path[2] == "file")
        return known({"id", "sha1", "size", "url"});
    return false;
}

}  // namespace

std::expected<Artifact, ReadError> artifact_from_value(const Json& value) {
    if (!value.is_object()) return std::unexpected(zr_json::invalid_type(value, "struct Artifact"));
    Artifact artifact;
    ZR_TRY_INTO(artifact.path, opt_string(value, "path"));
    ZR_TRY_INTO(artifact.url, opt_string(value, "url"));
    ZR_TRY_INTO(artifact.sha1, opt_string(value, "sha1"));
    ZR_TRY_INTO(artifact.size, opt_u64(value, "size"));
    return artifact;
}

std::expected<std::optional<OsRule>, ReadError> os_rule_from_value(const Json& value) {
    if (value.is_null()) return std::optional<OsRule>{};
    if (!value.is_object()) return std::unexpected(zr_json::invalid_type(value, "struct OsRule"));
    OsRule os;
    ZR_TRY_INTO(os.name, opt_string(value, "name"));
    ZR_TRY_INTO(os.version, opt_string(value, "version"));
    ZR_TRY_INTO(os.arch, opt_string(value, "arch"));
    return std::optional<OsRule>(std::move(os));
}

std::expected<std::optional<std::vector<Rule>>, ReadError> rules_from_value(const Json& value) {
    if (value.is_null()) return std::optional<std::vector<Rule>>{};
    auto rules = read_rule_list(value);
    if (!rules) return std::unexpected(rules.error());
    return std::optional<std::vector<Rule>>(std::move(*rules));
}

std::expected<Argument, ReadError> argument_from_value(const Json& value) {
    if (value.is_string()) return Argument(value.get<std::string>());
    auto conditional = read_conditional(value);
    if (!conditional) return std::unexpected(ReadError("data did not match any variant of untagged enum Argument"));
    return Argument(std::move(*conditional));
}

std::expected<Library, ReadError> library_from_value(const Json& value) {
    if (!value.is_object()) return std::unexpected(zr_json::invalid_type(value, "struct Library"));
    Library library;
    ZR_TRY_INTO(library.name, required_string(value, "name"));
    ZR_TRY_INTO(library.downloads, read_library_downloads(member(value, "downloads")));
    ZR_TRY_INTO(library.url, opt_string(value, "url"));
    ZR_TRY_INTO(library.sha1, opt_string(value, "sha1"));
    ZR_TRY_INTO(library.sha256, opt_string(value, "sha256"));
    ZR_TRY_INTO(library.sha512, opt_string(value, "sha512"));
    ZR_TRY_INTO(library.size, opt_u64(value, "size"));
    if (const Json* natives = member(value, "natives")) {
        if (!natives->is_object()) return std::unexpected(zr_json::invalid_type(*natives, "a map"));
        std::map<std::string, std::string> map;
        for (const auto& [key, classifier] : natives->items()) {
            auto text = zr_json::read_string(classifier);
            if (!text) return std::unexpected(text.error());
            map.emplace(key, std::move(*text));
        }
        library.natives = std::move(map);
    }
    ZR_TRY_INTO(library.extract, read_extract(member(value, "extract")));
    if (auto rules = value.find("rules"); rules != value.end()) ZR_TRY_INTO(library.rules, rules_from_value(*rules));
    ZR_TRY_INTO(library.clientreq, opt_bool(value, "clientreq"));
    ZR_TRY_INTO(library.serverreq, opt_bool(value, "serverreq"));
    return library;
}

std::expected<VersionJson, ReadError> read_version_json(const Json& value) {
    if (!value.is_object()) return std::unexpected(zr_json::invalid_type(value, "struct VersionJson"));
    VersionJson version;
    ZR_TRY_INTO(version.id, required_string(value, "id"));
    ZR_TRY_INTO(version.inherits_from, opt_string(value, "inheritsFrom"));
    ZR_TRY_INTO(version.type, opt_string(value, "type"));
    ZR_TRY_INTO(version.main_class, opt_string(value, "mainClass"));
    ZR_TRY_INTO(version.minecraft_arguments, opt_string(value, "minecraftArguments"));
    ZR_TRY_INTO(version.arguments, read_arguments(member(value, "arguments")));
    ZR_TRY_INTO(version.libraries, deserialize_list_lenient<Library>(member(value, "libraries"), library_from_value));
    ZR_TRY_INTO(version.asset_index, read_asset_index_info(member(value, "assetIndex")));
    ZR_TRY_INTO(version.assets, opt_string(value, "assets"));
    ZR_TRY_INTO(version.downloads, deserialize_downloads_lenient(member(value, "downloads")));
    ZR_TRY_INTO(version.java_version, read_java_version(member(value, "javaVersion")));
    ZR_TRY_INTO(version.logging, read_logging(member(value, "logging")));
    ZR_TRY_INTO(version.release_time, opt_string(value, "releaseTime"));
    ZR_TRY_INTO(version.time, opt_string(value, "time"));
    ZR_TRY_INTO(version.jar, opt_string(value, "jar"));
    ZR_TRY_INTO(version.compliance_level, opt_u32(value, "complianceLevel"));
    ZR_TRY_INTO(version.minimum_launcher_version, opt_u32(value, "minimumLauncherVersion"));
    return version;
}

std::expected<VersionJson, Error> parse_version_json(std::string_view text, std::string_view subject) {
    auto json = parse_json_text(text, version_document_refuses);
    if (!json) return std::unexpected(Error::invalid_json(std::string(subject), json.error()));
    auto version = read_version_json(*json);
    if (!version) return std::unexpected(Error::invalid_json(std::string(subject), version.error()));
    return std::move(*version);
}

std::optional<std::uint32_t> peek_version_json(std::string_view bytes) {
    Json document;
    try {
        document = Json::parse(bytes.begin(), bytes.end());
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!document.is_object() || document.empty()) return std::nullopt;
    if (auto java = document.find("javaVersion"); java != document.end()) {
        if (!java->is_object()) return std::nullopt;
        auto major = java->find("majorVersion");
        if (major == java->end()) return std::nullopt;
        auto number = zr_json::read_u32(*major);
        if (!number) return std::nullopt;
        return *number;
    }
    if (document.contains("inheritsFrom")) return std::nullopt;
    if (document.contains("id")) return 8u;
    return std::nullopt;
}


std::expected<Json, Error> rewrite_profile_json(Json profile, std::string_view id, std::string_view parent,
                                                std::string_view label) {
    std::string name(label);
    if (!profile.is_object()) return std::unexpected(Error::invalid_data(name + " is not a JSON object"));
    if (auto inherits = profile.find("inheritsFrom"); inherits != profile.end() && inherits->is_string()) {
        const auto& written = inherits->get_ref<const std::string&>();
        if (!text::is_blank(written) && written != parent)
            return std::unexpected(
                Error::invalid_data(name + " is made for Minecraft " + written + ", not " + std::string(parent)));
    }
    profile["id"] = std::string(id);
    profile["inheritsFrom"] = std::string(parent);
    auto read = read_version_json(profile);
    if (!read) return std::unexpected(Error::invalid_json(name, read.error()));
    const auto& main_class = read->main_class;
    if (!main_class || text::is_blank(*main_class))
        return std::unexpected(Error::invalid_data(name + " has no mainClass"));
    return profile;
}

}  // namespace zr_mc::version::model

// The game's version document (a version of the game, or a mod loader's profile that builds
// on one) and its records, with their readers. The records are only read, never written back.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "zr_mc/error.hpp"

namespace zr_mc::version::model {

using Json = nlohmann::json;

enum class RuleAction : std::uint8_t { Allow, Disallow };

struct OsRule {
    std::optional<std::string> name;
    std::optional<std::string> version;  // a pattern searched in the system's version text
    std::optional<std::string> arch;
};

struct Rule {
    RuleAction action = RuleAction::Allow;
    std::optional<OsRule> os;
    std::optional<std::map<std::string, bool>> features;
};

struct Artifact {
    std::optional<std::string> path;
    std::optional<std::string> url;
    std::optional<std::string> sha1;
    std::optional<std::uint64_t> size;
};

struct LibraryDownloads {
    std::optional<Artifact> artifact;
    std::optional<std::map<std::string, Artifact>> classifiers;
};

struct ExtractRules {
    std::vector<std::string> exclude;
};

struct Library {
    std::string name;
    std::optional<LibraryDownloads> downloads;
    std::optional<std::string> url;
    std::optional<std::string> sha1;
    std::optional<std::string> sha256;
    std::optional<std::string> sha512;
    std::optional<std::uint64_t> size;
    std::optional<std::map<std::string, std::string>> natives;
    std::optional<ExtractRules> extract;
    std::optional<std::vector<Rule>> rules;
    std::optional<bool> clientreq;
    std::optional<bool> serverreq;
};

struct ArgumentValue {
    // A single text and a list of texts both become one argument per text.
    std::vector<std::string> texts;
    bool single = false;
};

struct ConditionalArgument {
    std::vector<Rule> rules;
    ArgumentValue value;
};

using Argument = std::variant<std::string, ConditionalArgument>;

struct Arguments {
    std::vector<Argument> game;
    std::vector<Argument> jvm;
};

struct AssetIndexInfo {
    std::string id;
    std::optional<std::string> sha1;
    std::optional<std::uint64_t> size;
    std::optional<std::uint64_t> total_size;
    std::optional<std::string> url;
};

struct JavaVersionInfo {
    std::optional<std::string> component;
    std::optional<std::uint32_t> major_version;
};

struct LoggingFile {
    std::string id;
    std::optional<std::string> sha1;
    std::optional<std::uint64_t> size;
    std::optional<std::string> url;
};

struct LoggingConfig {
    std::optional<std::string> argument;  // "${path}" stands for the stored file
    std::optional<LoggingFile> file;
    std::optional<std::string> type;
};

struct LoggingInfo {
    std::optional<LoggingConfig> client;
};

struct VersionJson {
    std::string id;
    std::optional<std::string> inherits_from;
    std::optional<std::string> type;
    std::optional<std::string> main_class;
    std::optional<std::string> minecraft_arguments;
    std::optional<Arguments> arguments;
    std::vector<Library> libraries;
    std::optional<AssetIndexInfo> asset_index;
    std::optional<std::string> assets;
    std::map<std::string, Artifact> downloads;
    std::optional<JavaVersionInfo> java_version;
    std::optional<LoggingInfo> logging;
    std::optional<std::string> release_time;
    std::optional<std::string> time;
    std::optional<std::string> jar;
    std::optional<std::uint32_t> compliance_level;
    std::optional<std::uint32_t> minimum_launcher_version;
};

// A reading error of the JSON reader ("missing field `id`", "invalid type: ...").
using ReadError = std::string;

// Parses a document's text; `subject` names it in the error ("invalid JSON in {}: {}").
std::expected<VersionJson, Error> parse_version_json(std::string_view text, std::string_view subject);
// Reads an already parsed document.
std::expected<VersionJson, ReadError> read_version_json(const Json& value);

std::expected<Library, ReadError> library_from_value(const Json& value);
std::expected<Artifact, ReadError> artifact_from_value(const Json& value);
std::expected<Argument, ReadError> argument_from_value(const Json& value);
std::expected<std::optional<std::vector<Rule>>, ReadError> rules_from_value(const Json& value);
std::expected<std::optional<OsRule>, ReadError> os_rule_from_value(const Json& value);

// The Java major version a stored document asks for, without reading the whole record.
std::optional<std::uint32_t> peek_version_json(std::string_view bytes);

// Prepares a loader's profile for storing under `id`, inheriting from `parent`. `label` names
// the profile in messages ("Fabric profile").
std::expected<Json, Error> rewrite_profile_json(Json profile, std::string_view id, std::string_view parent,
                                                std::string_view label);

// Parses JSON text where a key repeated in one object keeps its later value, except where
// `refuse` (given the keys of the enclosing objects from the root, arrays as "[]", and the
// repeated key) says the repetition fails the text with "duplicate field `{}`". Shared by the
// readers of the game's files, whose formats differ on which repetitions are faults.
using DuplicatePolicy = bool (*)(const std::vector<std::string>& path, std::string_view key);
std::expected<Json, ReadError> parse_json_text(std::string_view text, DuplicatePolicy refuse);

}  // namespace zr_mc::version::model

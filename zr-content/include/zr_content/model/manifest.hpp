// A pack manifest as the content service publishes it: the Modrinth index shape (format, game,
// version, name, files, dependencies) with the maker's `zorvanta` extension (the pack's identity
// and family, change notes, choosable items, optional file groups, the policy for files the
// player may change, servers, recommended memory and the oldest launcher that can use it).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "zr_content/error.hpp"
#include "zr_content/model/pack.hpp"
#include "zr_json/strict.hpp"

namespace zr_content::model::manifest {

// A group of pack files the player can turn on or off.
struct OptionalGroup {
    std::string id;
    std::string name;
    std::string description;
    std::vector<std::string> files;  // game-relative paths
    bool default_enabled = false;
    bool operator==(const OptionalGroup&) const = default;
};

struct PolicyRule {
    std::string glob;  // over game-relative paths
    pack::FilePolicy policy = pack::FilePolicy::Overwrite;
    bool operator==(const PolicyRule&) const = default;
};

// The first rule whose glob matches a path decides; else `default_policy`.
struct ConfigPolicy {
    pack::FilePolicy default_policy = pack::FilePolicy::Overwrite;  // `default`
    std::vector<PolicyRule> rules;
    bool operator==(const ConfigPolicy&) const = default;
};

struct PackServer {
    std::string name;
    std::string address;
    bool operator==(const PackServer&) const = default;
};

struct ZorvantaExtension {
    std::string pack_id;
    std::optional<std::string> family;
    std::string changelog;
    std::vector<OptionalGroup> optional_groups;
    std::vector<pack::PackItem> items;
    ConfigPolicy config_policy;
    std::vector<PackServer> servers;
    std::optional<std::uint32_t> recommended_memory_mb;
    // A Semantic Versioning 2.0.0 text; the reader refuses any other.
    std::optional<std::string> min_launcher_version;
    bool operator==(const ZorvantaExtension&) const = default;
};

struct PackManifest {
    std::uint32_t format_version = 0;
    std::string game{pack::default_game()};
    std::string version_id;
    std::string name;
    std::optional<std::string> summary;
    std::vector<pack::PackFile> files;
    pack::PackDependencies dependencies;
    ZorvantaExtension zorvanta;
    bool operator==(const PackManifest&) const = default;
};

// The record from a parsed value; the JSON reader's message on failure.
zr_json::Read<PackManifest> read_pack_manifest(const nlohmann::json& value);

// The manifest from its document text (one JSON value, white space around it allowed); a key
// given twice inside a record is refused, an unknown one skipped. A failure is the content
// error "invalid JSON in <what>: <message>". Nothing is checked beyond the shape: see
// check_manifest.
std::expected<PackManifest, Error> parse_pack_manifest(std::string_view text, std::string_view what);

// Whether a text is a version under the Semantic Versioning 2.0.0 rules.
bool is_semantic_version(std::string_view text);

}  // namespace zr_content::model::manifest

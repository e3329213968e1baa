#include "zr_content/model/manifest.hpp"

#include <cstddef>

#include "model/pack_tables.hpp"
#include "model/record_io.hpp"

namespace zr_content::model::manifest {

namespace zt = zr_json::table;
namespace pt = pack::tables;
using zr_json::Json;
template <class T>
using Read = zr_json::Read<T>;

namespace {

bool is_identifier_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return !text.empty();
}

// One dot-separated list of pre-release or build identifiers.
bool identifiers(std::string_view text, bool numeric_without_leading_zero) {
    while (true) {
        auto dot = text.find('.');
        auto identifier = text.substr(0, dot);
        if (identifier.empty()) return false;
        for (char c : identifier)
            if (!is_identifier_char(c)) return false;
        if (numeric_without_leading_zero && all_digits(identifier) && identifier.size() > 1 && identifier[0] == '0')
            return false;
        if (dot == std::string_view::npos) return true;
        text.remove_prefix(dot + 1);
    }
}

Read<std::string> read_semantic_version(const Json& value) {
    auto text = zr_json::read_string(value);
    if (!text) return text;
    if (!is_semantic_version(*text))
        return std::unexpected("invalid semantic version " + zr_content::quoted_form(*text) +
                               ": expected major.minor.patch with optional pre-release and build parts");
    return text;
}

void write_semantic_version(zr_json::Writer& w, const std::string& text) { w.string(text); }

}  // namespace

bool is_semantic_version(std::string_view text) {
    auto plus = text.find('+');
    if (plus != std::string_view::npos) {
        if (!identifiers(text.substr(plus + 1), false)) return false;
        text = text.substr(0, plus);
    }
    auto dash = text.find('-');
    if (dash != std::string_view::npos) {
        if (!identifiers(text.substr(dash + 1), true)) return false;
        text = text.substr(0, dash);
    }
    for (int part = 0; part < 3; ++part) {
        auto dot = text.find('.');
        if ((part < 2) == (dot == std::string_view::npos)) return false;
        auto number = text.substr(0, dot);
        if (!all_digits(number) || (number.size() > 1 && number[0] == '0')) return false;
        if (part < 2) text.remove_prefix(dot + 1);
    }
    return true;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

const zt::Codec semantic_version_codec{
    zt::Kind::Own, nullptr, nullptr, &zt::OwnOf<std::string, read_semantic_version, write_semantic_version>::ops};
const zt::Codec optional_semantic_version_codec{zt::Kind::Optional, &semantic_version_codec, nullptr, nullptr,
                                                &zt::OptionalOf<std::string>::ops};
const zt::Codec optional_u32_codec{zt::Kind::Optional, &zt::u32_codec, nullptr, nullptr,
                                   &zt::OptionalOf<std::uint32_t>::ops};

constexpr std::string_view group_keys[] = {"id", "name", "description", "files", "defaultEnabled"};
const zt::Field group_fields[] = {
    {"id", offsetof(OptionalGroup, id), &zt::string_codec, zt::Presence::Required, zt::Omit::Never, 0},
    {"name", offsetof(OptionalGroup, name), &zt::string_codec, zt::Presence::Required, zt::Omit::Never, 1},
    {"description", offsetof(OptionalGroup, description), &zt::string_codec, zt::Presence::Defaulted,
     zt::Omit::Never, 2},
    {"files", offsetof(OptionalGroup, files), &pt::string_list_codec, zt::Presence::Defaulted, zt::Omit::Never, 3},
    {"defaultEnabled", offsetof(OptionalGroup, default_enabled), &zt::bool_codec, zt::Presence::Defaulted,
     zt::Omit::Never, 4},
};
const zt::Record group_record{"OptionalGroup", "struct OptionalGroup with 5 elements", 5, group_keys, group_fields};
const zt::Codec group_codec{zt::Kind::Record, nullptr, &group_record};
const zt::Codec group_list_codec{zt::Kind::List, &group_codec, nullptr, nullptr, nullptr,
                                 &zt::ListOf<OptionalGroup>::ops};

constexpr std::string_view rule_keys[] = {"glob", "policy"};
const zt::Field rule_fields[] = {
    {"glob", offsetof(PolicyRule, glob), &zt::string_codec, zt::Presence::Required, zt::Omit::Never, 0},
    {"policy", offsetof(PolicyRule, policy), &pt::policy_codec, zt::Presence::Required, zt::Omit::Never, 1},
};
const zt::Record rule_record{"PolicyRule", "struct PolicyRule with 2 elements", 2, rule_keys, rule_fields};
const zt::Codec rule_codec{zt::Kind::Record, nullptr, &rule_record};
const zt::Codec rule_list_codec{zt::Kind::List, &rule_codec, nullptr, nullptr, nullptr, &zt::ListOf<PolicyRule>::ops};

constexpr std::string_view policy_keys[] = {"default", "rules"};
const zt::Field policy_fields[] = {
    {"default", offsetof(ConfigPolicy, default_policy), &pt::policy_codec, zt::Presence::Defaulted, zt::Omit::Never,
     0},
    {"rules", offsetof(ConfigPolicy, rules), &rule_list_codec, zt::Presence::Defaulted, zt::Omit::Never, 1},
};
const zt::Record policy_record{"ConfigPolicy", "struct ConfigPolicy with 2 elements", 2, policy_keys, policy_fields};
const zt::Codec policy_record_codec{zt::Kind::Record, nullptr, &policy_record};

constexpr std::string_view server_keys[] = {"name", "address"};
const zt::Field server_fields[] = {
    {"name", offsetof(PackServer, name), &zt::string_codec, zt::Presence::Required, zt::Omit::Never, 0},
    {"address", offsetof(PackServer, address), &zt::string_codec, zt::Presence::Required, zt::Omit::Never, 1},
};
const zt::Record server_record{"PackServer", "struct PackServer with 2 elements", 2, server_keys, server_fields};
const zt::Codec server_codec{zt::Kind::Record, nullptr, &server_record};
const zt::Codec server_list_codec{zt::Kind::List, &server_codec, nullptr, nullptr, nullptr,
                                  &zt::ListOf<PackServer>::ops};

constexpr std::string_view extension_keys[] = {"packId",       "family",  "changelog",
                                               "optionalGroups", "items", "configPolicy",
                                               "servers",      "recommendedMemoryMb", "minLauncherVersion"};
const zt::Field extension_fields[] = {
    {"packId", offsetof(ZorvantaExtension, pack_id), &zt::string_codec, zt::Presence::Defaulted, zt::Omit::Never, 0},
    {"family", offsetof(ZorvantaExtension, family), &pt::optional_string_codec, zt::Presence::Optional,
     zt::Omit::Absent, 1},
    {"changelog", offsetof(ZorvantaExtension, changelog), &zt::string_codec, zt::Presence::Defaulted,
     zt::Omit::Never, 2},
    {"optionalGroups", offsetof(ZorvantaExtension, optional_groups), &group_list_codec, zt::Presence::Defaulted,
     zt::Omit::Never, 3},
    {"items", offsetof(ZorvantaExtension, items), &pt::item_list_codec, zt::Presence::Defaulted, zt::Omit::Never, 4},
    {"configPolicy", offsetof(ZorvantaExtension, config_policy), &policy_record_codec, zt::Presence::Defaulted,
     zt::Omit::Never, 5},
    {"servers", offsetof(ZorvantaExtension, servers), &server_list_codec, zt::Presence::Defaulted, zt::Omit::Never,
     6},
    {"recommendedMemoryMb", offsetof(ZorvantaExtension, recommended_memory_mb), &optional_u32_codec,
     zt::Presence::Optional, zt::Omit::Absent, 7},
    {"minLauncherVersion", offsetof(ZorvantaExtension, min_launcher_version), &optional_semantic_version_codec,
     zt::Presence::Optional, zt::Omit::Absent, 8},
};
const zt::Record extension_record{"ZorvantaExtension", "struct ZorvantaExtension with 9 elements", 9,
                                  extension_keys, extension_fields};
const zt::Codec extension_codec{zt::Kind::Record, nullptr, &extension_record};

constexpr std::string_view manifest_keys[] = {"formatVersion", "game",  "versionId",    "name",
                                              "summary",       "files", "dependencies", "zorvanta"};
const zt::Field manifest_fields[] = {
    {"formatVersion", offsetof(PackManifest, format_version), &zt::u32_codec, zt::Presence::Required,
     zt::Omit::Never, 0},
    {"game", offsetof(PackManifest, game), &zt::string_codec, zt::Presence::Defaulted, zt::Omit::Never, 1},
    {"versionId", offsetof(PackManifest, version_id), &zt::string_codec, zt::Presence::Required, zt::Omit::Never, 2},
    {"name", offsetof(PackManifest, name), &zt::string_codec, zt::Presence::Required, zt::Omit::Never, 3},
    {"summary", offsetof(PackManifest, summary), &pt::optional_string_codec, zt::Presence::Optional,
     zt::Omit::Absent, 4},
    {"files", offsetof(PackManifest, files), &pt::file_list_codec, zt::Presence::Defaulted, zt::Omit::Never, 5},
    {"dependencies", offsetof(PackManifest, dependencies), &pt::dependency_codec, zt::Presence::Required,
     zt::Omit::Never, 6},
    {"zorvanta", offsetof(PackManifest, zorvanta), &extension_codec, zt::Presence::Defaulted, zt::Omit::Never, 7},
};
const zt::Record manifest_record{"PackManifest", "struct PackManifest with 8 elements", 8, manifest_keys,
                                 manifest_fields};

}  // namespace

#pragma GCC diagnostic pop

Read<PackManifest> read_pack_manifest(const Json& value) { return zt::read_as<PackManifest>(manifest_record, value); }

std::expected<PackManifest, Error> parse_pack_manifest(std::string_view text, std::string_view what) {
    auto manifest = record_io::read_document(text, read_pack_manifest);
    if (!manifest) return std::unexpected(Error::json(std::string(what), std::move(manifest).error()));
    return std::move(*manifest);
}

}  // namespace zr_content::model::manifest

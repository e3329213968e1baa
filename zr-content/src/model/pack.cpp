#include "zr_content/model/pack.hpp"

#include <cstddef>

#include "model/record_io.hpp"
#include "model/pack_tables.hpp"

namespace zr_content {

namespace {
constexpr std::string_view category_words[] = {"performance", "visual", "interface", "gameplay", "library", "other"};
}  // namespace

std::string_view to_word(ItemCategory category) { return category_words[static_cast<std::size_t>(category)]; }

}  // namespace zr_content

namespace zr_content::model::pack {

namespace zt = zr_json::table;
using zr_json::Json;
template <class T>
using Read = zr_json::Read<T>;

namespace {

constexpr std::string_view env_words[] = {"required", "optional", "unsupported", "unknown"};
constexpr std::string_view policy_words[] = {"overwrite", "ifMissing", "preserveUserChanges"};

Read<EnvSupport> read_env_support(const Json& value) {
    // "unknown" itself is the catch-all, so it is not among the words matched.
    auto index = record_io::read_catch_all_word(value, std::span(env_words).first(3), 3, "EnvSupport");
    if (!index) return std::unexpected(std::move(index).error());
    return static_cast<EnvSupport>(*index);
}

void write_env_support(zr_json::Writer& w, const EnvSupport& support) { w.string(to_word(support)); }

Read<ItemCategory> read_item_category(const Json& value) {
    auto index = record_io::read_catch_all_word(value, std::span(category_words).first(5), 5, "ItemCategory");
    if (!index) return std::unexpected(std::move(index).error());
    return static_cast<ItemCategory>(*index);
}

void write_item_category(zr_json::Writer& w, const ItemCategory& category) { w.string(to_word(category)); }

void write_file_policy(zr_json::Writer& w, const FilePolicy& policy) { w.string(to_word(policy)); }

void optional_string(zr_json::Writer& w, std::string_view key, const std::optional<std::string>& value) {
    if (!value) return;
    w.key(key);
    w.string(*value);
}

}  // namespace

// ---- Tables ------------------------------------------------------------------------------

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace tables {

const zt::Codec optional_string_codec{zt::Kind::Optional, &zt::string_codec, nullptr, nullptr,
                                      &zt::OptionalOf<std::string>::ops};
const zt::Codec string_list_codec{zt::Kind::List, &zt::string_codec, nullptr, nullptr, nullptr,
                                  &zt::ListOf<std::string>::ops};

namespace {
constexpr zt::OwnOps env_support_ops = zt::OwnOf<EnvSupport, read_env_support, write_env_support>::ops;
constexpr zt::OwnOps category_ops = zt::OwnOf<ItemCategory, read_item_category, write_item_category>::ops;
constexpr zt::OwnOps policy_ops = zt::OwnOf<FilePolicy, read_file_policy, write_file_policy>::ops;
const zt::Codec env_support_codec{zt::Kind::Own, nullptr, nullptr, &env_support_ops};
const zt::Codec category_codec{zt::Kind::Own, nullptr, nullptr, &category_ops};

constexpr std::string_view hashes_keys[] = {"sha1", "sha512"};
const zt::Field hashes_fields[] = {
    {"sha1", offsetof(PackHashes, sha1), &zt::string_codec, zt::Presence::Required, zt::Omit::Never, 0},
    {"sha512", offsetof(PackHashes, sha512), &optional_string_codec, zt::Presence::Optional, zt::Omit::Absent, 1},
};
const zt::Record hashes_record{"PackHashes", "struct PackHashes with 2 elements", 2, hashes_keys, hashes_fields};
const zt::Codec hashes_codec{zt::Kind::Record, nullptr, &hashes_record};

constexpr std::string_view env_keys[] = {"client", "server"};
const zt::Field env_fields[] = {
    {"client", offsetof(PackEnv, client), &env_support_codec, zt::Presence::Defaulted, zt::Omit::Never, 0},
    {"server", offsetof(PackEnv, server), &env_support_codec, zt::Presence::Defaulted, zt::Omit::Never, 1},
};
const zt::Record env_record{"PackEnv", "struct PackEnv with 2 elements", 2, env_keys, env_fields};
const zt::Codec env_codec{zt::Kind::Record, nullptr, &env_record};
const zt::Codec optional_env_codec{zt::Kind::Optional, &env_codec, nullptr, nullptr, &zt::OptionalOf<PackEnv>::ops};

constexpr std::string_view file_keys[] = {"path", "hashes", "env", "downloads", "fileSize"};
const zt::Field file_fields[] = {
    {"path", offsetof(PackFile, path), &zt::string_codec, zt::Presence::Required, zt::Omit::Never, 0},
    {"hashes", offsetof(PackFile, hashes), &hashes_codec, zt::Presence::Required, zt::Omit::Never, 1},
    {"env", offsetof(PackFile, env), &optional_env_codec, zt::Presence::Optional, zt::Omit::Absent, 2},
    {"downloads", offsetof(PackFile, downloads), &string_list_codec, zt::Presence::Defaulted, zt::Omit::Never, 3},
    {"fileSize", offsetof(PackFile, file_size), &zt::u64_codec, zt::Presence::Defaulted, zt::Omit::Never, 4},
};
const zt::Record file_record{"PackFile", "struct PackFile with 5 elements", 5, file_keys, file_fields};

constexpr std::string_view dependency_keys[] = {"minecraft", "fabric-loader", "quilt-loader", "forge", "neoforge"};
const zt::Field dependency_fields[] = {
    {"minecraft", offsetof(PackDependencies, minecraft), &zt::string_codec, zt::Presence::Required, zt::Omit::Never, 0},
    {"fabric-loader", offsetof(PackDependencies, fabric_loader), &optional_string_codec, zt::Presence::Optional,
     zt::Omit::Absent, 1},
    {"quilt-loader", offsetof(PackDependencies, quilt_loader), &optional_string_codec, zt::Presence::Optional,
     zt::Omit::Absent, 2},
    {"forge", offsetof(PackDependencies, forge), &optional_string_codec, zt::Presence::Optional, zt::Omit::Absent, 3},
    {"neoforge", offsetof(PackDependencies, neoforge), &optional_string_codec, zt::Presence::Optional,
     zt::Omit::Absent, 4},
};
const zt::Record dependency_record{"PackDependencies", "struct PackDependencies with 5 elements", 5, dependency_keys,
                                   dependency_fields};

constexpr std::string_view modrinth_keys[] = {"projectId", "versionId"};
const zt::Field modrinth_fields[] = {
    {"projectId", offsetof(ModrinthRef, project_id), &zt::string_codec, zt::Presence::Required, zt::Omit::Never, 0},
    {"versionId", offsetof(ModrinthRef, version_id), &zt::string_codec, zt::Presence::Required, zt::Omit::Never, 1},
};
const zt::Record modrinth_record{"ModrinthRef", "struct ModrinthRef with 2 elements", 2, modrinth_keys,
                                 modrinth_fields};
const zt::Codec modrinth_codec{zt::Kind::Record, nullptr, &modrinth_record};
const zt::Codec optional_modrinth_codec{zt::Kind::Optional, &modrinth_codec, nullptr, nullptr,
                                        &zt::OptionalOf<ModrinthRef>::ops};

constexpr std::string_view item_keys[] = {"id",       "path",     "title",          "summary",  "category", "iconUrl",
                                          "pageUrl",  "modrinth", "defaultEnabled", "requires", "library"};
const zt::Field item_fields[] = {
    {"id", offsetof(PackItem, id), &zt::string_codec, zt::Presence::Required, zt::Omit::Never, 0},
    {"path", offsetof(PackItem, path), &zt::string_codec, zt::Presence::Required, zt::Omit::Never, 1},
    {"title", offsetof(PackItem, title), &zt::string_codec, zt::Presence::Required, zt::Omit::Never, 2},
    {"summary", offsetof(PackItem, summary), &optional_string_codec, zt::Presence::Optional, zt::Omit::Absent, 3},
    {"category", offsetof(PackItem, category), &category_codec, zt::Presence::Defaulted, zt::Omit::Never, 4},
    {"iconUrl", offsetof(PackItem, icon_url), &optional_string_codec, zt::Presence::Optional, zt::Omit::Absent, 5},
    {"pageUrl", offsetof(PackItem, page_url), &optional_string_codec, zt::Presence::Optional, zt::Omit::Absent, 6},
    {"modrinth", offsetof(PackItem, modrinth), &optional_modrinth_codec, zt::Presence::Optional, zt::Omit::Absent, 7},
    {"defaultEnabled", offsetof(PackItem, default_enabled), &zt::bool_codec, zt::Presence::Defaulted, zt::Omit::Never,
     8},
    {"requires", offsetof(PackItem, requirements), &string_list_codec, zt::Presence::Defaulted, zt::Omit::Empty, 9},
    {"library", offsetof(PackItem, library), &zt::bool_codec, zt::Presence::Defaulted, zt::Omit::Never, 10},
};
const zt::Record item_record{"PackItem", "struct PackItem with 11 elements", 11, item_keys, item_fields};
}  // namespace

const zt::Codec policy_codec{zt::Kind::Own, nullptr, nullptr, &policy_ops};
const zt::Codec file_codec{zt::Kind::Record, nullptr, &file_record};
const zt::Codec dependency_codec{zt::Kind::Record, nullptr, &dependency_record};
const zt::Codec item_codec{zt::Kind::Record, nullptr, &item_record};
const zt::Codec file_list_codec{zt::Kind::List, &file_codec, nullptr, nullptr, nullptr, &zt::ListOf<PackFile>::ops};
const zt::Codec item_list_codec{zt::Kind::List, &item_codec, nullptr, nullptr, nullptr, &zt::ListOf<PackItem>::ops};

}  // namespace tables

#pragma GCC diagnostic pop

// ---- Readers -----------------------------------------------------------------------------

namespace {
template <class T>
Read<T> read_with(const zt::Codec& codec, const Json& value) {
    T out{};
    if (auto error = zt::read_value(codec, value, &out)) return std::unexpected(std::move(*error));
    return out;
}
}  // namespace

Read<PackFile> read_pack_file(const Json& value) { return read_with<PackFile>(tables::file_codec, value); }

Read<PackDependencies> read_pack_dependencies(const Json& value) {
    return read_with<PackDependencies>(tables::dependency_codec, value);
}

Read<PackItem> read_pack_item(const Json& value) { return read_with<PackItem>(tables::item_codec, value); }

Read<std::vector<PackFile>> read_pack_files(const Json& value) {
    return read_with<std::vector<PackFile>>(tables::file_list_codec, value);
}

Read<std::vector<PackItem>> read_pack_items(const Json& value) {
    return read_with<std::vector<PackItem>>(tables::item_list_codec, value);
}

Read<FilePolicy> read_file_policy(const Json& value) {
    auto index = record_io::read_catch_all_word(value, std::span(policy_words).first(2), 2, "FilePolicy");
    if (!index) return std::unexpected(std::move(index).error());
    return static_cast<FilePolicy>(*index);
}

// ---- Words and writers -------------------------------------------------------------------

std::string_view to_word(EnvSupport support) { return env_words[static_cast<std::size_t>(support)]; }
std::string_view to_word(FilePolicy policy) { return policy_words[static_cast<std::size_t>(policy)]; }

std::string_view default_game() { return "minecraft"; }

void write_json(zr_json::Writer& w, const PackHashes& hashes) {
    w.begin_object();
    w.key("sha1");
    w.string(hashes.sha1);
    optional_string(w, "sha512", hashes.sha512);
    w.end_object();
}

void write_json(zr_json::Writer& w, const PackEnv& env) {
    w.begin_object();
    w.key("client");
    w.string(to_word(env.client));
    w.key("server");
    w.string(to_word(env.server));
    w.end_object();
}

void write_json(zr_json::Writer& w, const PackFile& file) {
    w.begin_object();
    w.key("path");
    w.string(file.path);
    w.key("hashes");
    write_json(w, file.hashes);
    if (file.env) {
        w.key("env");
        write_json(w, *file.env);
    }
    w.key("downloads");
    w.begin_array();
    for (const auto& address : file.downloads) w.string(address);
    w.end_array();
    w.key("fileSize");
    w.number(file.file_size);
    w.end_object();
}

void write_json(zr_json::Writer& w, const PackDependencies& dependencies) {
    w.begin_object();
    w.key("minecraft");
    w.string(dependencies.minecraft);
    optional_string(w, "fabric-loader", dependencies.fabric_loader);
    optional_string(w, "quilt-loader", dependencies.quilt_loader);
    optional_string(w, "forge", dependencies.forge);
    optional_string(w, "neoforge", dependencies.neoforge);
    w.end_object();
}

void write_json(zr_json::Writer& w, const ModrinthRef& reference) {
    w.begin_object();
    w.key("projectId");
    w.string(reference.project_id);
    w.key("versionId");
    w.string(reference.version_id);
    w.end_object();
}

void write_json(zr_json::Writer& w, const PackItem& item) {
    w.begin_object();
    w.key("id");
    w.string(item.id);
    w.key("path");
    w.string(item.path);
    w.key("title");
    w.string(item.title);
    optional_string(w, "summary", item.summary);
    w.key("category");
    w.string(to_word(item.category));
    optional_string(w, "iconUrl", item.icon_url);
    optional_string(w, "pageUrl", item.page_url);
    if (item.modrinth) {
        w.key("modrinth");
        write_json(w, *item.modrinth);
    }
    w.key("defaultEnabled");
    w.boolean(item.default_enabled);
    if (!item.requirements.empty()) {
        w.key("requires");
        w.begin_array();
        for (const auto& id : item.requirements) w.string(id);
        w.end_array();
    }
    if (item.library) {
        w.key("library");
        w.boolean(true);
    }
    w.end_object();
}

}  // namespace zr_content::model::pack

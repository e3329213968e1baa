#include "zr_content/sync/state.hpp"

#include <cstddef>

#include "model/pack_tables.hpp"
#include "model/record_io.hpp"
#include "zr_content/fsutil.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/runtime.hpp"

namespace zr_content::sync {

namespace zt = zr_json::table;
namespace pt = model::pack::tables;
namespace fs = std::filesystem;
using zr_json::Json;
template <class T>
using Read = zr_json::Read<T>;

namespace {

constexpr const char* log_target = "zr_content::sync";
constexpr std::string_view manual_words[] = {"removed", "disabled", "enabled", "replaced", "other"};
constexpr std::string_view reason_words[] = {"chosen", "needed", "other"};

Read<ManualChange> read_manual_change(const Json& value) {
    auto index = record_io::read_catch_all_word(value, std::span(manual_words).first(4), 4, "ManualChange");
    if (!index) return std::unexpected(std::move(index).error());
    return static_cast<ManualChange>(*index);
}

Read<OverrideReason> read_override_reason(const Json& value) {
    auto index = record_io::read_catch_all_word(value, std::span(reason_words).first(2), 2, "OverrideReason");
    if (!index) return std::unexpected(std::move(index).error());
    return static_cast<OverrideReason>(*index);
}

void write_manual_change(zr_json::Writer& w, const ManualChange& change) { w.string(to_word(change)); }
void write_override_reason(zr_json::Writer& w, const OverrideReason& reason) { w.string(to_word(reason)); }

// The seen ids: an array of texts, each kept once.
Read<std::set<std::string>> read_id_set(const Json& value) {
    if (!value.is_array()) return std::unexpected(zr_json::invalid_type(value, "a sequence"));
    std::set<std::string> ids;
    for (const auto& element : value) {
        auto id = zr_json::read_string(element);
        if (!id) return std::unexpected(std::move(id).error());
        ids.insert(std::move(*id));
    }
    return ids;
}

void write_id_set(zr_json::Writer& w, const std::set<std::string>& ids) {
    w.begin_array();
    for (const auto& id : ids) w.string(id);
    w.end_array();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

const zt::Codec manual_codec{zt::Kind::Own, nullptr, nullptr,
                             &zt::OwnOf<ManualChange, read_manual_change, write_manual_change>::ops};
const zt::Codec reason_codec{zt::Kind::Own, nullptr, nullptr,
                             &zt::OwnOf<OverrideReason, read_override_reason, write_override_reason>::ops};
const zt::Codec id_set_codec{zt::Kind::Own, nullptr, nullptr,
                             &zt::OwnOf<std::set<std::string>, read_id_set, write_id_set>::ops};

constexpr std::string_view installed_keys[] = {"sha1", "policy", "item", "disabled", "modified"};
const zt::Field installed_fields[] = {
    {"sha1", offsetof(InstalledFile, sha1), &zt::string_codec, zt::Presence::Required, zt::Omit::Never, 0},
    {"policy", offsetof(InstalledFile, policy), &pt::policy_codec, zt::Presence::Defaulted, zt::Omit::Never, 1},
    {"item", offsetof(InstalledFile, item), &pt::optional_string_codec, zt::Presence::Optional, zt::Omit::Absent, 2},
    {"disabled", offsetof(InstalledFile, disabled), &zt::bool_codec, zt::Presence::Defaulted, zt::Omit::Never, 3},
    {"modified", offsetof(InstalledFile, modified), &zt::bool_codec, zt::Presence::Defaulted, zt::Omit::Never, 4},
};
const zt::Record installed_record{"InstalledFile", "struct InstalledFile with 5 elements", 5, installed_keys,
                                  installed_fields};
const zt::Codec installed_codec{zt::Kind::Record, nullptr, &installed_record};

constexpr std::string_view override_keys[] = {"path",          "sha1",      "sha512",   "size",
                                              "url",           "versionId", "versionNumber",
                                              "published",     "packSha1",  "reason",   "neededBy"};
const zt::Field override_fields[] = {
    {"path", offsetof(ItemOverride, path), &zt::string_codec, zt::Presence::Required, zt::Omit::Never, 0},
    {"sha1", offsetof(ItemOverride, sha1), &zt::string_codec, zt::Presence::Required, zt::Omit::Never, 1},
    {"sha512", offsetof(ItemOverride, sha512), &pt::optional_string_codec, zt::Presence::Optional, zt::Omit::Absent, 2},
    {"size", offsetof(ItemOverride, size), &zt::u64_codec, zt::Presence::Defaulted, zt::Omit::Never, 3},
    {"url", offsetof(ItemOverride, url), &zt::string_codec, zt::Presence::Required, zt::Omit::Never, 4},
    {"versionId", offsetof(ItemOverride, version_id), &zt::string_codec, zt::Presence::Required, zt::Omit::Never, 5},
    {"versionNumber", offsetof(ItemOverride, version_number), &zt::string_codec, zt::Presence::Required,
     zt::Omit::Never, 6},
    {"published", offsetof(ItemOverride, published), &pt::optional_string_codec, zt::Presence::Optional,
     zt::Omit::Absent, 7},
    {"packSha1", offsetof(ItemOverride, pack_sha1), &zt::string_codec, zt::Presence::Required, zt::Omit::Never, 8},
    {"reason", offsetof(ItemOverride, reason), &reason_codec, zt::Presence::Defaulted, zt::Omit::Never, 9},
    {"neededBy", offsetof(ItemOverride, needed_by), &pt::string_list_codec, zt::Presence::Defaulted, zt::Omit::Empty,
     10},
};
const zt::Record override_record{"ItemOverride", "struct ItemOverride with 11 elements", 11, override_keys,
                                 override_fields};
const zt::Codec override_codec{zt::Kind::Record, nullptr, &override_record};

const zt::Codec files_codec{zt::Kind::Map, &installed_codec, nullptr, nullptr, nullptr, nullptr,
                            &zt::MapOf<InstalledFile>::ops};
const zt::Codec flags_codec{zt::Kind::Map, &zt::bool_codec, nullptr, nullptr, nullptr, nullptr, &zt::MapOf<bool>::ops};
const zt::Codec manual_map_codec{zt::Kind::Map, &manual_codec, nullptr, nullptr, nullptr, nullptr,
                                 &zt::MapOf<ManualChange>::ops};
const zt::Codec overrides_codec{zt::Kind::Map, &override_codec, nullptr, nullptr, nullptr, nullptr,
                                &zt::MapOf<ItemOverride>::ops};
const zt::Codec item_mods_codec{zt::Kind::Map, &pt::string_list_codec, nullptr, nullptr, nullptr, nullptr,
                                &zt::MapOf<std::vector<std::string>>::ops};

constexpr std::string_view state_keys[] = {"packId", "versionId", "family",  "minecraft", "files",    "groups",
                                           "items",  "seenItems", "manual",  "overrides", "itemMods"};
const zt::Field state_fields[] = {
    {"packId", offsetof(PackState, pack_id), &zt::string_codec, zt::Presence::Defaulted, zt::Omit::Never, 0},
    {"versionId", offsetof(PackState, version_id), &zt::string_codec, zt::Presence::Defaulted, zt::Omit::Never, 1},
    {"family", offsetof(PackState, family), &zt::string_codec, zt::Presence::Defaulted, zt::Omit::Empty, 2},
    {"minecraft", offsetof(PackState, minecraft), &zt::string_codec, zt::Presence::Defaulted, zt::Omit::Empty, 3},
    {"files", offsetof(PackState, files), &files_codec, zt::Presence::Defaulted, zt::Omit::Never, 4},
    {"groups", offsetof(PackState, groups), &flags_codec, zt::Presence::Defaulted, zt::Omit::Never, 5},
    {"items", offsetof(PackState, items), &flags_codec, zt::Presence::Defaulted, zt::Omit::Empty, 6},
    {"seenItems", offsetof(PackState, seen_items), &id_set_codec, zt::Presence::Defaulted, zt::Omit::Empty, 7},
    {"manual", offsetof(PackState, manual), &manual_map_codec, zt::Presence::Defaulted, zt::Omit::Empty, 8},
    {"overrides", offsetof(PackState, overrides), &overrides_codec, zt::Presence::Defaulted, zt::Omit::Empty, 9},
    {"itemMods", offsetof(PackState, item_mods), &item_mods_codec, zt::Presence::Defaulted, zt::Omit::Empty, 10},
};
const zt::Record state_record{"PackState", "struct PackState with 11 elements", 11, state_keys, state_fields};

#pragma GCC diagnostic pop

void write_installed(zr_json::Writer& w, const InstalledFile& file) {
    w.begin_object();
    w.key("sha1");
    w.string(file.sha1);
    w.key("policy");
    w.string(model::pack::to_word(file.policy));
    if (file.item) {
        w.key("item");
        w.string(*file.item);
    }
    if (file.disabled) {
        w.key("disabled");
        w.boolean(true);
    }
    if (file.modified) {
        w.key("modified");
        w.boolean(true);
    }
    w.end_object();
}

void write_flags(zr_json::Writer& w, const std::map<std::string, bool>& flags) {
    w.begin_object();
    for (const auto& [key, on] : flags) {
        w.key(key);
        w.boolean(on);
    }
    w.end_object();
}

}  // namespace

std::string_view to_word(ManualChange change) { return manual_words[static_cast<std::size_t>(change)]; }
std::string_view to_word(OverrideReason reason) { return reason_words[static_cast<std::size_t>(reason)]; }

Read<PackState> read_pack_state(const Json& value) { return zt::read_as<PackState>(state_record, value); }

Read<PackState> parse_pack_state(std::string_view text) { return record_io::read_document(text, read_pack_state); }

void write_json(zr_json::Writer& w, const PackState& state) {
    w.begin_object();
    w.key("packId");
    w.string(state.pack_id);
    w.key("versionId");
    w.string(state.version_id);
    if (!state.family.empty()) {
        w.key("family");
        w.string(state.family);
    }
    if (!state.minecraft.empty()) {
        w.key("minecraft");
        w.string(state.minecraft);
    }
    w.key("files");
    w.begin_object();
    for (const auto& [path, file] : state.files) {
        w.key(path);
        write_installed(w, file);
    }
    w.end_object();
    w.key("groups");
    write_flags(w, state.groups);
    if (!state.items.empty()) {
        w.key("items");
        write_flags(w, state.items);
    }
    if (!state.seen_items.empty()) {
        w.key("seenItems");
        write_id_set(w, state.seen_items);
    }
    if (!state.manual.empty()) {
        w.key("manual");
        w.begin_object();
        for (const auto& [id, change] : state.manual) {
            w.key(id);
            w.string(to_word(change));
        }
        w.end_object();
    }
    // Overrides and item mods have no omissions of their own beyond the table's.
    if (!state.overrides.empty()) {
        w.key("overrides");
        zt::write_value(w, overrides_codec, &state.overrides);
    }
    if (!state.item_mods.empty()) {
        w.key("itemMods");
        zt::write_value(w, item_mods_codec, &state.item_mods);
    }
    w.end_object();
}

std::string write_pack_state(const PackState& state) {
    zr_json::Writer w(zr_json::Layout::Pretty);
    write_json(w, state);
    return std::move(w).text();
}

fs::path pack_state_path(const fs::path& game_dir) { return game_dir / ".zorvanta" / "pack-state.json"; }

std::expected<std::optional<PackState>, Error> read_pack_state_file_blocking(const fs::path& path) {
    auto bytes = fsutil::read_optional_blocking(path);
    if (!bytes) return std::unexpected(std::move(bytes).error());
    if (!*bytes) return std::optional<PackState>{};
    std::string_view text(reinterpret_cast<const char*>((*bytes)->data()), (*bytes)->size());
    auto state = parse_pack_state(text);
    if (!state) {
        ZR_WARN(log_target, "ignoring a corrupt pack state", {"path", path.string()}, {"error", state.error()});
        return std::optional<PackState>{};
    }
    return std::optional<PackState>(std::move(*state));
}

std::expected<void, Error> write_pack_state_file_blocking(const fs::path& path, const PackState& state) {
    auto text = write_pack_state(state);
    return fsutil::write_atomic_durable_blocking(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

boost::asio::awaitable<std::expected<std::optional<PackState>, Error>> read_pack_state_file(fs::path path) {
    auto reading = zr_rt::spawn_blocking([&path] { return read_pack_state_file_blocking(path); });
    co_return co_await std::move(reading);
}

boost::asio::awaitable<std::expected<void, Error>> write_pack_state_file(fs::path path, PackState state) {
    auto writing = zr_rt::spawn_blocking([&path, &state] { return write_pack_state_file_blocking(path, state); });
    co_return co_await std::move(writing);
}

boost::asio::awaitable<std::expected<std::optional<PackState>, Error>> load_pack_state(fs::path game_dir) {
    auto reading = read_pack_state_file(pack_state_path(game_dir));
    co_return co_await std::move(reading);
}

boost::asio::awaitable<std::expected<void, Error>> save_pack_state(fs::path game_dir, PackState state) {
    auto writing = write_pack_state_file(pack_state_path(game_dir), std::move(state));
    co_return co_await std::move(writing);
}

}  // namespace zr_content::sync

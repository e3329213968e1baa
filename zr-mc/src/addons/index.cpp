#include "zr_mc/addons/index.hpp"

#include <limits>

#include <nlohmann/json.hpp>

#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"
#include "../text.hpp"
#include "zr_mc/paths.hpp"

namespace zr_mc::addons::index {

namespace {

using Json = zr_json::Json;

struct Unreadable {
    std::string message;
};

std::optional<std::string> optional_text(const Json& object, const char* key, const char* record) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    if (!found->is_string()) throw Unreadable{std::string("invalid type for `") + key + "` in struct " + record};
    return found->get<std::string>();
}

std::string required_text(const Json& object, const char* key, const char* record) {
    auto text = optional_text(object, key, record);
    if (!object.contains(key)) throw Unreadable{std::string("missing field `") + key + "` in struct " + record};
    if (!text) throw Unreadable{std::string("invalid type for `") + key + "` in struct " + record};
    return *text;
}

std::optional<std::int64_t> optional_i64(const Json& object, const char* key, const char* record) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    if (found->is_number_unsigned() && found->get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max())
        return static_cast<std::int64_t>(found->get<std::uint64_t>());
    if (found->is_number_integer()) return found->get<std::int64_t>();
    throw Unreadable{std::string("invalid type for `") + key + "` in struct " + record};
}

AddonSource read_source(const Json& value) {
    if (!value.is_object()) throw Unreadable{"invalid type: expected struct AddonSource"};
    return AddonSource{required_text(value, "projectId", "AddonSource"), required_text(value, "versionId", "AddonSource"),
                       optional_text(value, "versionNumber", "AddonSource"), optional_text(value, "title", "AddonSource"),
                       optional_text(value, "iconUrl", "AddonSource")};
}

AddonRecord read_record(const Json& value) {
    if (!value.is_object()) throw Unreadable{"invalid type: expected struct AddonRecord"};
    AddonRecord record;
    auto size = value.find("size");
    if (size == value.end()) throw Unreadable{"missing field `size` in struct AddonRecord"};
    if (!size->is_number_unsigned()) throw Unreadable{"invalid type for `size` in struct AddonRecord"};
    record.size = size->get<std::uint64_t>();
    record.sha1 = required_text(value, "sha1", "AddonRecord");
    record.modified_ms = optional_i64(value, "modifiedMs", "AddonRecord");
    record.looked_up_ms = optional_i64(value, "lookedUpMs", "AddonRecord");
    if (auto source = value.find("source"); source != value.end() && !source->is_null()) record.source = read_source(*source);
    return record;
}

}  // namespace

std::string record_key(std::string_view folder, std::string_view file_name) {
    if (file_name.size() >= 9 && file_name.ends_with(".disabled")) file_name.remove_suffix(9);
    return std::string(folder) + "/" + std::string(file_name);
}

std::optional<AddonSource> AddonIndex::fresh_record(std::string_view folder, std::string_view file_name, std::uint64_t size,
                                                    std::optional<std::int64_t> modified_ms) const {
    auto found = files.find(record_key(folder, file_name));
    if (found == files.end() || found->second.size != size) return std::nullopt;
    if (modified_ms && found->second.modified_ms && *modified_ms != *found->second.modified_ms) return std::nullopt;
    return found->second.source;
}

AddonIndex parse_index(std::string_view text, const std::filesystem::path& path) {
    auto warn = [&](const std::string& message) {
        ZR_WARN("zr_mc::addons::index", "ignoring a corrupt add-on index", {"path", path}, {"error", message});
        return AddonIndex{};
    };
    auto document = zr_json::parse_strict(text);
    if (!document) return warn(document.error().message);
    if (!document->is_object()) return warn("invalid type: expected struct AddonIndex");
    try {
        AddonIndex index;
        if (auto version = document->find("schemaVersion"); version != document->end()) {
            if (!version->is_number_unsigned() || version->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
                throw Unreadable{"invalid type for `schemaVersion` in struct AddonIndex"};
            index.schema_version = static_cast<std::uint32_t>(version->get<std::uint64_t>());
        }
        if (auto files = document->find("files"); files != document->end()) {
            if (!files->is_object()) throw Unreadable{"invalid type for `files` in struct AddonIndex"};
            for (const auto& [key, value] : files->items()) index.files[key] = read_record(value);
        }
        if (auto pack = document->find("modpack"); pack != document->end() && !pack->is_null())
            index.modpack = read_source(*pack);
        return index;
    } catch (const Unreadable& unreadable) {
        return warn(unreadable.message);
    }
}

AddonIndex load_index(const std::filesystem::path& path) {
    auto text = text::read_file(path);
    if (!text) return AddonIndex{};
    return parse_index(*text, path);
}

namespace {

using Ordered = nlohmann::ordered_json;

Ordered optional_json(const std::optional<std::string>& text) { return text ? Ordered(*text) : Ordered(nullptr); }
Ordered optional_json(const std::optional<std::int64_t>& number) { return number ? Ordered(*number) : Ordered(nullptr); }

Ordered source_json(const std::optional<AddonSource>& source) {
    if (!source) return nullptr;
    auto out = Ordered::object();
    out["projectId"] = source->project_id;
    out["versionId"] = source->version_id;
    out["versionNumber"] = optional_json(source->version_number);
    out["title"] = optional_json(source->title);
    out["iconUrl"] = optional_json(source->icon_url);
    return out;
}

}  // namespace

std::string write_index_text(const AddonIndex& index) {
    auto files = Ordered::object();
    for (const auto& [key, record] : index.files) {
        auto entry = Ordered::object();
        entry["size"] = record.size;
        entry["modifiedMs"] = optional_json(record.modified_ms);
        entry["sha1"] = record.sha1;
        entry["source"] = source_json(record.source);
        entry["lookedUpMs"] = optional_json(record.looked_up_ms);
        files[key] = std::move(entry);
    }
    auto document = Ordered::object();
    document["schemaVersion"] = index.schema_version;
    document["files"] = std::move(files);
    document["modpack"] = source_json(index.modpack);
    return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::expected<void, Error> write_index(const std::filesystem::path& path, const AddonIndex& index) {
    return paths::write_file_synced(path, write_index_text(index));
}

std::filesystem::path index_path_for(const std::filesystem::path& game_folder) {
    return game_folder.parent_path() / ".launcher" / "addons.json";
}

}  // namespace zr_mc::addons::index

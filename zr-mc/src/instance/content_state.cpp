#include "zr_mc/instance/content_state.hpp"

#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"
#include "../text.hpp"

namespace zr_mc::instance::content_state {

namespace {

using Json = zr_json::Json;

struct Unreadable {
    std::string message;
};

std::string text_member(const Json& object, const char* key, const char* record) {
    auto found = object.find(key);
    if (found == object.end()) throw Unreadable{std::string("missing field `") + key + "` in " + record};
    if (!found->is_string()) throw Unreadable{std::string("invalid type for `") + key + "` in " + record};
    return found->get<std::string>();
}

PackFiles read_pack_files(const Json& state) {
    if (!state.is_object()) throw Unreadable{"invalid type: expected struct PackState"};
    PackFiles files;
    auto found = state.find("files");
    if (found == state.end()) return files;
    if (!found->is_object()) throw Unreadable{"invalid type for `files` in struct PackState"};
    for (const auto& [path, file] : found->items()) {
        if (!file.is_object()) throw Unreadable{"invalid type: expected struct InstalledFile"};
        (void)text_member(file, "sha1", "struct InstalledFile");
        std::optional<std::string> item;
        if (auto named = file.find("item"); named != file.end() && !named->is_null()) {
            if (!named->is_string()) throw Unreadable{"invalid type for `item` in struct InstalledFile"};
            item = named->get<std::string>();
        }
        files.emplace(path, std::move(item));
    }
    return files;
}

// The titles of the items of an added set's applied variant, by item id.
std::map<std::string, std::string> read_item_names(const Json& variant) {
    if (!variant.is_object()) throw Unreadable{"invalid type: expected struct ModSetVariant"};
    std::map<std::string, std::string> names;
    auto items = variant.find("items");
    if (items == variant.end()) return names;
    if (!items->is_array()) throw Unreadable{"invalid type for `items` in struct ModSetVariant"};
    for (const auto& item : *items) {
        if (!item.is_object()) throw Unreadable{"invalid type: expected struct PackItem"};
        auto id = text_member(item, "id", "struct PackItem");
        names.emplace(std::move(id), text_member(item, "title", "struct PackItem"));
    }
    return names;
}

template <class F>
auto read_document(std::string_view text, F reader) -> std::expected<decltype(reader(std::declval<const Json&>())), std::string> {
    auto document = zr_json::parse_strict(text);
    if (!document) return std::unexpected(document.error().message);
    try {
        return reader(*document);
    } catch (const Unreadable& unreadable) {
        return std::unexpected(unreadable.message);
    }
}

}  // namespace

std::expected<PackFiles, std::string> parse_pack_files(std::string_view text) {
    return read_document(text, [](const Json& document) { return read_pack_files(document); });
}

std::expected<SetStates, std::string> parse_set_states(std::string_view text) {
    return read_document(text, [](const Json& document) {
        if (!document.is_object()) throw Unreadable{"invalid type: expected struct ModSetStates"};
        SetStates sets;
        auto found = document.find("sets");
        if (found == document.end()) return sets;
        if (!found->is_object()) throw Unreadable{"invalid type for `sets` in struct ModSetStates"};
        for (const auto& [id, value] : found->items()) {
            if (!value.is_object()) throw Unreadable{"invalid type: expected struct AddedSet"};
            AddedSet set{text_member(value, "name", "struct AddedSet"), text_member(value, "purpose", "struct AddedSet"), {}};
            if (set.purpose != "pvp" && set.purpose != "performance" && set.purpose != "visual" && set.purpose != "other")
                throw Unreadable{"unknown variant `" + set.purpose + "`, expected one of `pvp`, `performance`, `visual`, `other`"};
            if (auto state = value.find("state"); state != value.end()) set.files = read_pack_files(*state);
            if (auto applied = value.find("applied"); applied != value.end() && !applied->is_null())
                set.item_names = read_item_names(*applied);
            sets.emplace(id, std::move(set));
        }
        return sets;
    });
}

std::expected<std::set<std::string>, std::string> parse_overlay_record(std::string_view text) {
    return read_document(text, [](const Json& document) {
        // Records and placed jars may also be written as arrays of their values in key order.
        const Json* files = nullptr;
        if (document.is_array()) {
            if (document.size() != 1) throw Unreadable{"invalid length: expected struct ModRecord"};
            files = &document[0];
        } else if (document.is_object()) {
            if (auto found = document.find("files"); found != document.end()) files = &*found;
            // The overlay installer's own short form: {"jars": [file names]}.
            if (auto listed = document.find("jars"); !files && listed != document.end()) {
                if (!listed->is_array()) throw Unreadable{"invalid type for `jars` in struct ModRecord"};
                std::set<std::string> jars;
                for (const auto& name : *listed) {
                    if (!name.is_string()) throw Unreadable{"invalid type: expected a jar file name"};
                    jars.insert(text::ascii_lower(name.get<std::string>()));
                }
                return jars;
            }
        } else {
            throw Unreadable{"invalid type: expected struct ModRecord"};
        }
        std::set<std::string> jars;
        if (!files) return jars;
        if (!files->is_object()) throw Unreadable{"invalid type for `files` in struct ModRecord"};
        for (const auto& [name, jar] : files->items()) {
            if (jar.is_array()) {
                if (jar.size() != 2 || !jar[0].is_string() || !jar[1].is_string())
                    throw Unreadable{"invalid value: expected struct RecordedJar"};
            } else if (jar.is_object()) {
                (void)text_member(jar, "sha1", "struct RecordedJar");
                (void)text_member(jar, "minecraft", "struct RecordedJar");
            } else {
                throw Unreadable{"invalid type: expected struct RecordedJar"};
            }
            jars.insert(text::ascii_lower(name));
        }
        return jars;
    });
}

std::set<std::string> recorded_overlay_jars(const std::filesystem::path& game_dir) {
    auto text = text::read_file(game_dir / ".zorvanta" / "overlay-mod.json");
    if (!text) return {};
    auto jars = parse_overlay_record(*text);
    return jars ? std::move(*jars) : std::set<std::string>{};
}

bool is_overlay_jar(const std::set<std::string>& jars, std::string_view file_name) {
    if (file_name.size() >= 9 && text::ascii_lower(file_name.substr(file_name.size() - 9)) == ".disabled")
        file_name.remove_suffix(9);
    return jars.contains(text::ascii_lower(file_name));
}

bool is_overlay_item(std::string_view item) {
    for (auto id : overlay_item_ids)
        if (item == id) return true;
    return false;
}

std::optional<PackFiles> load_pack_files(const std::filesystem::path& game_dir) {
    auto text = text::read_file(game_dir / ".zorvanta" / "pack-state.json");
    if (!text) return std::nullopt;
    auto files = parse_pack_files(*text);
    if (!files) return std::nullopt;
    return std::move(*files);
}

SetStates load_set_states(const std::filesystem::path& game_dir) {
    const auto path = game_dir / ".zorvanta" / "mod-sets.json";
    auto text = text::read_file(path);
    if (!text) return {};
    auto sets = parse_set_states(*text);
    if (!sets) {
        ZR_WARN("zr_mc::instance::content_state", "ignoring corrupt mod set states", {"path", path}, {"error", sets.error()});
        return {};
    }
    return std::move(*sets);
}

}  // namespace zr_mc::instance::content_state

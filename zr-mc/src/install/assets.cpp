#include "zr_mc/install/assets.hpp"

#include "files.hpp"
#include "text.hpp"
#include "zr_mc/paths.hpp"
#include "zr_mc/safe_path.hpp"
#include "zr_mc/version/model.hpp"
#include "zr_mc/version/resolve.hpp"

#include <zr_json/json.hpp>
#include <zr_json/strict.hpp>
#include <zr_rt/runtime.hpp>

#include <unordered_set>

namespace zr_mc::install::assets {
namespace {

using version::model::Json;

bool full_index_refuses(const std::vector<std::string>& path, std::string_view key) {
    if (path.empty()) return key == "objects" || key == "map_to_resources" || key == "virtual";
    if (path.size() == 2 && path[0] == "objects") return key == "hash" || key == "size";
    return false;  // a name given twice keeps its later object
}

bool hash_only_refuses(const std::vector<std::string>& path, std::string_view key) {
    if (path.empty()) return key == "objects";
    if (path.size() == 2 && path[0] == "objects") return key == "hash";
    return false;
}

std::expected<AssetObject, std::string> read_object(const Json& value) {
    AssetObject object;
    if (value.is_array()) {
        if (value.size() != 2) return std::unexpected(zr_json::invalid_length(value.size(), "struct AssetObject with 2 elements"));
        auto hash = zr_json::read_string(value[0]);
        if (!hash) return std::unexpected(hash.error());
        auto size = zr_json::read_u64(value[1]);
        if (!size) return std::unexpected(size.error());
        return AssetObject{std::move(*hash), *size};
    }
    if (!value.is_object()) return std::unexpected(zr_json::invalid_type(value, "struct AssetObject"));
    auto hash = value.find("hash");
    if (hash == value.end()) return std::unexpected(zr_json::missing_field("hash"));
    auto size = value.find("size");
    if (size == value.end()) return std::unexpected(zr_json::missing_field("size"));
    auto hash_text = zr_json::read_string(*hash);
    if (!hash_text) return std::unexpected(hash_text.error());
    auto size_number = zr_json::read_u64(*size);
    if (!size_number) return std::unexpected(size_number.error());
    return AssetObject{std::move(*hash_text), *size_number};
}

std::expected<bool, std::string> read_flag(const Json& object, std::string_view key) {
    auto found = object.find(key);
    if (found == object.end()) return false;
    return zr_json::read_bool(*found);
}

// One pass over an index that builds its objects directly, for the common case of a clean
// index: a whole document and a second pass for repeated keys cost several times more on an
// index of thousands of objects, and the index is read before every installation. It gives up
// at the first thing it does not take as it is (a wrong type, a missing or repeated field, a
// syntax error, or a name whose earlier value would be replaced), leaving the reading and its
// error message to the full reader.
class CleanIndexReader : public nlohmann::json_sax<Json> {
public:
    AssetIndex index;

    bool null() override { return scalar(); }
    bool boolean(bool value) override {
        if (skip_ > 0 || slot_ == Slot::Ignored) return scalar();
        if (slot_ == Slot::MapToResources) index.map_to_resources = value;
        else if (slot_ == Slot::Virtual) index.is_virtual = value;
        else return false;
        slot_ = Slot::None;
        return true;
    }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t value) override {
        if (skip_ > 0 || slot_ == Slot::Ignored) return scalar();
        if (slot_ != Slot::Size) return false;
        object_.size = value;
        has_size_ = true;
        return next_in_member();
    }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool string(string_t& value) override {
        if (skip_ > 0 || slot_ == Slot::Ignored) return scalar();
        if (slot_ != Slot::Hash) return false;
        object_.hash = std::move(value);
        has_hash_ = true;
        return next_in_member();
    }
    bool binary(binary_t&) override { return scalar(); }
    bool start_object(std::size_t) override {
        if (skip_ > 0 || slot_ == Slot::Ignored) return nest();
        switch (slot_) {
            case Slot::Root: level_ = Level::Root; break;
            case Slot::Objects: level_ = Level::Objects; break;
            case Slot::Entry: open_member(Level::Member); break;
            default: return false;
        }
        slot_ = Slot::None;
        return true;
    }
    bool start_array(std::size_t) override {
        if (skip_ > 0 || slot_ == Slot::Ignored) return nest();
        if (slot_ != Slot::Entry) return false;
        open_member(Level::Pair);
        slot_ = Slot::Hash;
        return true;
    }
    bool end_object() override {
        if (skip_ > 0) return unnest();
        switch (level_) {
            case Level::Member:
                if (!has_hash_ || !has_size_) return false;
                return close_member();
            case Level::Objects: level_ = Level::Root; return true;
            case Level::Root: level_ = Level::Done; return true;
            default: return false;
        }
    }
    bool end_array() override {
        if (skip_ > 0) return unnest();
        if (level_ != Level::Pair || !has_size_) return false;
        return close_member();
    }
    bool key(string_t& key) override {
        if (skip_ > 0) return true;
        switch (level_) {
            case Level::Root:
                if (key == "objects") return take_once(seen_objects_, Slot::Objects);
                if (key == "map_to_resources") return take_once(seen_map_, Slot::MapToResources);
                if (key == "virtual") return take_once(seen_virtual_, Slot::Virtual);
                slot_ = Slot::Ignored;
                return true;
            case Level::Objects:
                name_ = std::move(key);
                slot_ = Slot::Entry;
                return true;
            case Level::Member:
                if (key == "hash") return !has_hash_ && (slot_ = Slot::Hash, true);
                if (key == "size") return !has_size_ && (slot_ = Slot::Size, true);
                slot_ = Slot::Ignored;
                return true;
            default: return false;
        }
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    bool complete() const { return level_ == Level::Done; }

private:
    enum class Level : std::uint8_t { Top, Root, Objects, Member, Pair, Done };
    // What the next value is read as.
    enum class Slot : std::uint8_t { Root, None, Objects, MapToResources, Virtual, Entry, Hash, Size, Ignored };

    bool scalar() {
        if (skip_ > 0) return true;
        if (slot_ != Slot::Ignored) return false;
        slot_ = Slot::None;
        return true;
    }
    bool nest() {
        if (skip_ == 0) slot_ = Slot::None;
        ++skip_;
        return true;
    }
    bool unnest() {
        --skip_;
        return true;
    }
    bool take_once(bool& seen, Slot slot) {
        if (seen) return false;
        seen = true;
        slot_ = slot;
        return true;
    }
    void open_member(Level level) {
        level_ = level;
        object_ = {};
        has_hash_ = has_size_ = false;
    }
    // In a pair the size follows the hash, and nothing follows the size.
    bool next_in_member() {
        slot_ = level_ == Level::Pair && slot_ == Slot::Hash ? Slot::Size : Slot::None;
        return true;
    }
    bool close_member() {
        // A repeated name keeps its later object, whatever the earlier one was: the full reader
        // decides, as it never looks at the earlier value.
        if (!index.objects.emplace(std::move(name_), std::move(object_)).second) return false;
        level_ = Level::Objects;
        slot_ = Slot::None;
        return true;
    }

    Level level_ = Level::Top;
    Slot slot_ = Slot::Root;
    std::size_t skip_ = 0;  // depth inside a value that is not read
    bool seen_objects_ = false, seen_map_ = false, seen_virtual_ = false;
    std::string name_;
    AssetObject object_;
    bool has_hash_ = false, has_size_ = false;
};

std::optional<AssetIndex> read_clean_index(std::string_view text) {
    CleanIndexReader reader;
    try {
        if (!Json::sax_parse(text.begin(), text.end(), &reader) || !reader.complete()) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return std::move(reader.index);
}

}  // namespace

std::expected<AssetIndex, std::string> parse_asset_index(std::string_view text) {
    if (auto clean = read_clean_index(text)) return std::move(*clean);
    auto json = version::model::parse_json_text(text, full_index_refuses);
    if (!json) return std::unexpected(json.error());
    if (!json->is_object()) return std::unexpected(zr_json::invalid_type(*json, "struct AssetIndex"));
    AssetIndex index;
    if (auto objects = json->find("objects"); objects != json->end()) {
        if (!objects->is_object()) return std::unexpected(zr_json::invalid_type(*objects, "a map"));
        for (const auto& [name, value] : objects->items()) {
            auto object = read_object(value);
            if (!object) return std::unexpected(object.error());
            index.objects.emplace(name, std::move(*object));
        }
    }
    auto map_to_resources = read_flag(*json, "map_to_resources");
    if (!map_to_resources) return std::unexpected(map_to_resources.error());
    auto is_virtual = read_flag(*json, "virtual");
    if (!is_virtual) return std::unexpected(is_virtual.error());
    index.map_to_resources = *map_to_resources;
    index.is_virtual = *is_virtual;
    return index;
}

std::expected<AssetIndexFile, std::string> parse_asset_index_file(std::string_view text) {
    auto json = version::model::parse_json_text(text, hash_only_refuses);
    if (!json) return std::unexpected(json.error());
    const Json* objects = nullptr;
    if (json->is_object()) {
        if (auto found = json->find("objects"); found != json->end()) objects = &*found;
    } else if (json->is_array()) {
        if (!json->empty()) objects = &(*json)[0];
    } else {
        return std::unexpected(zr_json::invalid_type(*json, "struct AssetIndexFile"));
    }
    AssetIndexFile file;
    if (!objects) return file;
    if (!objects->is_object()) return std::unexpected(zr_json::invalid_type(*objects, "a map"));
    for (const auto& [name, value] : objects->items()) {
        const Json* hash = nullptr;
        if (value.is_object()) {
            auto found = value.find("hash");
            if (found == value.end()) return std::unexpected(zr_json::missing_field("hash"));
            hash = &*found;
        } else if (value.is_array() && value.size() == 1) {
            hash = &value[0];
        } else {
            return std::unexpected(zr_json::invalid_type(value, "struct AssetIndexObject"));
        }
        auto text_hash = zr_json::read_string(*hash);
        if (!text_hash) return std::unexpected(text_hash.error());
        file.objects.emplace(name, std::move(*text_hash));
    }
    return file;
}

boost::asio::awaitable<std::expected<AssetIndex, Error>> read_asset_index(std::filesystem::path path) {
    // Named before the await: g++ 12 destroys a capturing lambda written inside co_await twice.
    auto read = [path]() -> std::expected<AssetIndex, Error> {
        auto bytes = files::read_if_present(path);
        if (!bytes) return std::unexpected(bytes.error());
        if (!*bytes) return AssetIndex{};
        auto index = parse_asset_index(**bytes);
        if (!index) return std::unexpected(Error::invalid_json(path.string(), index.error()));
        return std::move(*index);
    };
    auto index = co_await zr_rt::spawn_blocking(std::move(read));
    co_return index;
}

std::string asset_index_id(const version::resolve::ResolvedVersion& version) {
    if (version.asset_index) return version.asset_index->id;
    if (version.assets) return *version.assets;
    return "legacy";
}

std::expected<std::filesystem::path, Error> asset_index_path(const std::filesystem::path& root, std::string_view id) {
    auto checked = check_component(id);
    if (!checked) return std::unexpected(checked.error());
    return root / "assets" / "indexes" / (std::string(id) + ".json");
}

std::expected<std::filesystem::path, Error> asset_virtual_dir(const std::filesystem::path& root, std::string_view id) {
    auto checked = check_component(id);
    if (!checked) return std::unexpected(checked.error());
    return root / "assets" / "virtual" / std::string(id);
}

std::expected<DownloadTarget, Error> asset_index_target(const std::filesystem::path& root,
                                                        const version::resolve::ResolvedVersion& version) {
    auto path = asset_index_path(root, asset_index_id(version));
    if (!path) return std::unexpected(path.error());
    DownloadTarget target{*path, std::nullopt};
    const auto& info = version.asset_index;
    if (info && info->url && !text::is_blank(*info->url)) {
        // A blank digest is no digest: the file could never verify against an empty one.
        auto item = zr_net::download::Download::with_sha1(*info->url, *path, info->sha1.value_or(""));
        item.size = info->size;
        target.item = std::move(item);
    }
    return target;
}

std::expected<std::vector<zr_net::download::Download>, Error> object_downloads(const std::filesystem::path& root,
                                                                               std::string_view base,
                                                                               const AssetIndex& index) {
    std::vector<zr_net::download::Download> items;
    items.reserve(index.objects.size());
    std::unordered_set<std::string> seen;
    seen.reserve(index.objects.size());
    std::string trimmed_base(base);
    while (!trimmed_base.empty() && trimmed_base.back() == '/') trimmed_base.pop_back();
    for (const auto& [name, object] : index.objects) {
        auto hash = text::ascii_lower(object.hash);
        if (!seen.insert(hash).second) continue;
        auto destination = paths::asset_object_path(root, hash);
        if (!destination) return std::unexpected(destination.error());
        std::string url;
        url.reserve(trimmed_base.size() + hash.size() + 4);
        url.append(trimmed_base).append("/").append(std::string_view(hash).substr(0, 2)).append("/").append(hash);
        auto item = zr_net::download::Download::with_sha1(std::move(url), std::move(*destination), hash);
        item.size = object.size;
        items.push_back(std::move(item));
    }
    return items;
}

std::expected<LegacyCopyPlan, Error> legacy_copy_plan(const std::filesystem::path& root, std::string_view index_id,
                                                      const AssetIndex& index) {
    LegacyCopyPlan plan{std::string(index_id), root / "assets", std::nullopt, LegacyMode::None};
    if (index.map_to_resources) {
        plan.mode = LegacyMode::Resources;
    } else if (index.is_virtual) {
        auto folder = asset_virtual_dir(root, index_id);
        if (!folder) return std::unexpected(folder.error());
        plan.mode = LegacyMode::Virtual;
        plan.virtual_dir = std::move(*folder);
    }
    return plan;
}

std::expected<std::vector<CopyEntry>, Error> legacy_copies(const std::filesystem::path& root, const LegacyCopyPlan& plan,
                                                           const AssetIndex& index,
                                                           const std::optional<std::filesystem::path>& game_dir) {
    std::vector<CopyEntry> entries;
    std::filesystem::path folder;
    switch (plan.mode) {
        case LegacyMode::None: return entries;
        case LegacyMode::Virtual: folder = *plan.virtual_dir; break;
        case LegacyMode::Resources:
            if (!game_dir) return entries;
            folder = *game_dir / "resources";
            break;
    }
    entries.reserve(index.objects.size());
    for (const auto& [name, object] : index.objects) {
        auto source = paths::asset_object_path(root, text::ascii_lower(object.hash));
        if (!source) return std::unexpected(source.error());
        auto destination = safe_join_relative(folder, name);
        if (!destination) return std::unexpected(destination.error());
        entries.push_back({std::move(*source), std::move(*destination), object.size});
    }
    return entries;
}

}  // namespace zr_mc::install::assets

namespace zr_mc::install {

std::expected<void, Error> link_or_copy(const std::filesystem::path& source, const std::filesystem::path& target) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (auto parent = target.parent_path(); !parent.empty()) {
        fs::create_directories(parent, error);
        if (error) return std::unexpected(Error::io(parent, error));
    }
    if (fs::exists(fs::status(target, error)) && !error) {
        fs::remove(target, error);
        if (error) return std::unexpected(Error::io(target, error));
    }
    error.clear();
    // link() does not follow a symbolic link given as source.
    fs::create_hard_link(source, target, error);
    if (!error) return {};
    auto bytes = text::read_file(source);
    if (!bytes) return std::unexpected(Error::io(source, bytes.error()));
    return paths::write_file_atomic(target, *bytes);
}

std::expected<void, Error> link_or_copy(const std::filesystem::path& source, const std::filesystem::path& destination,
                                        std::uint64_t size, bool allow_link) {
    namespace fs = std::filesystem;
    std::error_code error;
    auto status = fs::symlink_status(destination, error);
    if (!error && fs::is_regular_file(status) && fs::file_size(destination, error) == size && !error) return {};
    if (allow_link) return link_or_copy(source, destination);
    error.clear();
    fs::create_directories(destination.parent_path(), error);
    if (error) return std::unexpected(Error::io(destination.parent_path(), error));
    if (fs::exists(fs::symlink_status(destination, error))) {
        fs::remove(destination, error);
        if (error) return std::unexpected(Error::io(destination, error));
    }
    fs::copy_file(source, destination, fs::copy_options::overwrite_existing, error);
    if (error) return std::unexpected(Error::io(destination, error));
    return {};
}

}  // namespace zr_mc::install

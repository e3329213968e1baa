#include "zr_mc/gamefiles/listing.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "../install/zip.hpp"
#include "../text.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/mods/scan.hpp"
#include "zr_mc/nbt.hpp"

namespace zr_mc::gamefiles {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr const char* listing_target = "zr_mc::gamefiles::listing";
// A pack's description file and picture, and a world's level.dat and icon, are small; larger
// ones are not read.
constexpr std::uint64_t largest_pack_file = 2 * 1024 * 1024;

std::optional<std::int64_t> listing_modified_ms(const struct stat& status) {
    if (status.st_mtim.tv_sec < 0 || status.st_mtim.tv_sec >= INT64_MAX / 1000) return std::nullopt;
    return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
}

// The entries of a folder; a missing folder has none.
std::expected<std::vector<fs::directory_entry>, Error> listing_entries(const fs::path& folder) {
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    fs::directory_iterator walk(folder, error);
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) return entries;
    if (error) return std::unexpected(Error::io(folder, error));
    for (auto end = fs::directory_iterator(); walk != end; walk.increment(error)) {
        if (error) return std::unexpected(Error::io(folder, error));
        entries.push_back(*walk);
    }
    return entries;
}

// The total size of the regular files under a folder; links are not followed.
std::uint64_t listing_tree_size(const fs::path& folder) {
    std::uint64_t total = 0;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    for (auto end = fs::recursive_directory_iterator(); !error && walk != end; walk.increment(error)) {
        std::error_code entry_error;
        if (walk->is_symlink(entry_error) || !walk->is_regular_file(entry_error)) continue;
        auto size = walk->file_size(entry_error);
        if (!entry_error) total += size;
    }
    return total;
}

std::optional<std::vector<std::uint8_t>> listing_small_file(const fs::path& path) {
    std::error_code error;
    auto status = fs::status(path, error);
    if (error || !fs::is_regular_file(status)) return std::nullopt;
    auto size = fs::file_size(path, error);
    if (error || size > largest_pack_file) return std::nullopt;
    auto text = text::read_file(path);
    if (!text) return std::nullopt;
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

// A text component as plain text: a string, an object's "text" and its "extra", or a list.
void listing_plain_text(const Json& component, std::string& out, int depth = 0) {
    if (depth > 32) return;
    if (component.is_string()) {
        out += component.get<std::string>();
    } else if (component.is_array()) {
        for (const auto& part : component) listing_plain_text(part, out, depth + 1);
    } else if (component.is_object()) {
        if (auto text = component.find("text"); text != component.end()) listing_plain_text(*text, out, depth + 1);
        if (auto extra = component.find("extra"); extra != component.end()) listing_plain_text(*extra, out, depth + 1);
    } else if (component.is_number() || component.is_boolean()) {
        out += component.dump();
    }
}

std::optional<std::string> listing_pack_description(const std::vector<std::uint8_t>& mcmeta) {
    auto document = Json::parse(mcmeta.begin(), mcmeta.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    auto pack = document.find("pack");
    if (pack == document.end() || !pack->is_object()) return std::nullopt;
    auto description = pack->find("description");
    if (description == pack->end()) return std::nullopt;
    std::string text;
    listing_plain_text(*description, text);
    return text::replace_invalid_utf8(text);
}

std::string listing_name_key(std::string_view name) {
    auto key = mods::scan::strip_disabled_suffix(name);
    if (auto dot = key.rfind('.'); dot != std::string::npos) key.resize(dot);
    return key;
}

std::string listing_game_mode(std::int32_t mode) {
    switch (mode) {
        case 0: return "survival";
        case 1: return "creative";
        case 2: return "adventure";
        case 3: return "spectator";
        default: return "unknown";
    }
}

template <typename T>
const T* listing_tag(const nbt::Compound& compound, std::string_view name) {
    auto found = compound.find(name);
    return found ? std::get_if<T>(&found->data) : nullptr;
}

// What level.dat says of a world; false when it does not read.
bool listing_read_level(const fs::path& level, worlds::WorldEntry& world) {
    auto bytes = text::read_file(level);
    if (!bytes) return false;
    std::vector<std::uint8_t> data(bytes->begin(), bytes->end());
    if (nbt::is_gzip(data)) {
        auto unpacked = nbt::gunzip(data);
        if (!unpacked) return false;
        data = std::move(*unpacked);
    }
    auto document = nbt::read_document(data);
    if (!document) return false;
    auto values = listing_tag<nbt::Compound>(document->root, "Data");
    if (!values) return false;
    if (auto name = listing_tag<std::string>(*values, "LevelName")) world.name = *name;
    if (auto mode = listing_tag<std::int32_t>(*values, "GameType")) world.game_mode = listing_game_mode(*mode);
    if (auto hardcore = listing_tag<std::int8_t>(*values, "hardcore")) world.hardcore = *hardcore != 0;
    if (auto played = listing_tag<std::int64_t>(*values, "LastPlayed")) world.last_played_ms = *played;
    return true;
}

}  // namespace

std::expected<std::vector<fsops::ModFile>, Error> fsops::list_mod_files(const fs::path& mods_dir) {
    auto files = list_addon_files(mods_dir, AddonKind::Mods);
    if (!files) return std::unexpected(files.error());
    std::vector<std::pair<std::string, ModFile>> keyed;
    for (auto& file : *files) {
        ModFile mod{file.name, !text::ascii_lower(file.name).ends_with(".disabled"), file.size, file.modified, {}};
        auto jar = mods::scan::read_mod_jar_file(file.path);
        if (!jar.problem && !jar.mods.empty()) {
            const auto& described = jar.mods.front();
            mod.metadata = ModMetadata{described.name, described.version, described.description, described.authors,
                                       jar.icon};
        } else if (jar.problem) {
            ZR_DEBUG(listing_target, "mod file without a readable description", {"path", file.path},
                     {"error", *jar.problem});
        }
        auto key = mod.metadata && mod.metadata->name ? *mod.metadata->name : listing_name_key(mod.file_name);
        keyed.emplace_back(instance::store::lower_case(key), std::move(mod));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second.file_name < b.second.file_name;
    });
    std::vector<ModFile> mods;
    mods.reserve(keyed.size());
    for (auto& [key, mod] : keyed) mods.push_back(std::move(mod));
    return mods;
}

std::expected<std::vector<packs::DataPack>, Error> packs::list_datapacks(const fs::path& folder) {
    auto entries = listing_entries(folder);
    if (!entries) return std::unexpected(entries.error());
    std::vector<DataPack> found;
    for (const auto& entry : *entries) {
        auto name = entry.path().filename().string();
        if (name.starts_with(".") || !text::valid_utf8(name)) continue;
        struct stat status {};
        if (::lstat(entry.path().c_str(), &status) != 0) continue;
        DataPack pack{name, 0, listing_modified_ms(status), {}, {}};
        if (S_ISDIR(status.st_mode)) {
            pack.size = listing_tree_size(entry.path());
            if (auto mcmeta = listing_small_file(entry.path() / "pack.mcmeta"))
                pack.description = listing_pack_description(*mcmeta);
            pack.icon = listing_small_file(entry.path() / "pack.png");
        } else if (S_ISREG(status.st_mode)) {
            auto lower = text::ascii_lower(mods::scan::strip_disabled_suffix(name));
            if (!lower.ends_with(".zip")) continue;
            pack.size = static_cast<std::uint64_t>(status.st_size);
            if (auto archive = install::zip::Archive::open(entry.path())) {
                for (const auto& item : archive->entries()) {
                    if (item.raw_name == "pack.mcmeta") {
                        if (auto bytes = archive->read(item, largest_pack_file))
                            pack.description = listing_pack_description(*bytes);
                    } else if (item.raw_name == "pack.png") {
                        if (auto bytes = archive->read(item, largest_pack_file)) pack.icon = std::move(*bytes);
                    }
                }
            }
        } else {
            continue;
        }
        found.push_back(std::move(pack));
    }
    return found;
}

std::expected<std::vector<packs::ShaderPackFile>, Error> packs::list_shader_packs(const fs::path& game_dir) {
    auto entries = listing_entries(game_dir / "shaderpacks");
    if (!entries) return std::unexpected(entries.error());
    std::vector<std::pair<std::string, ShaderPackFile>> keyed;
    for (const auto& entry : *entries) {
        auto name = entry.path().filename().string();
        if (name.starts_with(".") || !text::valid_utf8(name)) continue;
        ShaderPackFile pack{name, {}, {}};
        struct stat status {};
        if (::lstat(entry.path().c_str(), &status) == 0) {
            pack.modified_ms = listing_modified_ms(status);
            pack.size = S_ISDIR(status.st_mode) ? listing_tree_size(entry.path()) : static_cast<std::uint64_t>(status.st_size);
        }
        keyed.emplace_back(instance::store::lower_case(name), std::move(pack));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ShaderPackFile> found;
    for (auto& [key, pack] : keyed) found.push_back(std::move(pack));
    return found;
}

std::expected<std::vector<worlds::WorldEntry>, Error> worlds::list_worlds(const fs::path& game_dir) {
    auto entries = listing_entries(game_dir / "saves");
    if (!entries) return std::unexpected(entries.error());
    std::vector<WorldEntry> found;
    for (const auto& entry : *entries) {
        std::error_code error;
        if (entry.is_symlink(error) || !entry.is_directory(error)) continue;
        auto level = entry.path() / "level.dat";
        if (!fs::is_regular_file(level, error)) continue;
        auto folder = entry.path().filename().string();
        WorldEntry world{text::replace_invalid_utf8(folder), {}, "unknown", false, {}, {}, 0};
        if (!listing_read_level(level, world))
            ZR_DEBUG(listing_target, "world without a readable level.dat", {"path", level});
        if (world.name.empty()) world.name = world.folder;
        world.icon = listing_small_file(entry.path() / "icon.png");
        world.size = listing_tree_size(entry.path());
        found.push_back(std::move(world));
    }
    std::vector<std::string> lowered;
    std::vector<std::size_t> order(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        order[i] = i;
        lowered.push_back(instance::store::lower_case(found[i].name));
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const auto& left = found[a].last_played_ms;
        const auto& right = found[b].last_played_ms;
        if (left.has_value() != right.has_value()) return left.has_value();
        if (left && *left != *right) return *left > *right;
        return lowered[a] < lowered[b];
    });
    std::vector<WorldEntry> sorted;
    for (auto i : order) sorted.push_back(std::move(found[i]));
    return sorted;
}

std::expected<std::vector<screenshots::Screenshot>, Error> screenshots::list_screenshots(const fs::path& game_dir) {
    auto entries = listing_entries(game_dir / "screenshots");
    if (!entries) return std::unexpected(entries.error());
    std::vector<Screenshot> found;
    for (const auto& entry : *entries) {
        auto name = entry.path().filename().string();
        auto lower = text::ascii_lower(name);
        if (name.starts_with(".") || !(lower.ends_with(".png") || lower.ends_with(".jpg") || lower.ends_with(".jpeg")))
            continue;
        struct stat status {};
        if (::stat(entry.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        found.push_back({name, entry.path(), listing_modified_ms(status)});
    }
    std::sort(found.begin(), found.end(), [](const Screenshot& a, const Screenshot& b) {
        if (a.time_ms.has_value() != b.time_ms.has_value()) return a.time_ms.has_value();
        if (a.time_ms && *a.time_ms != *b.time_ms) return *a.time_ms > *b.time_ms;
        return a.file_name > b.file_name;
    });
    return found;
}

}  // namespace zr_mc::gamefiles

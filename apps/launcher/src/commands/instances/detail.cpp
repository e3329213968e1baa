#include "commands/instances/detail.hpp"

#include <glib.h>

#include <algorithm>
#include <set>
#include <unordered_map>

#include "commands/instances/views.hpp"
#include "commands/versions/switch.hpp"
#include "state/app_state.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/addons/icons.hpp"
#include "zr_mc/addons/index.hpp"
#include "zr_mc/gamefiles/listing.hpp"
#include "zr_mc/instance/content_state.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/launch/util.hpp"
#include "zr_mc/server/servers_dat.hpp"
#include "zr_mc/text.hpp"
#include "zr_json/json.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_api/types/zr_mc.addons.hpp"

namespace zorvanta_launcher_lib::commands::instances {

namespace asio = boost::asio;
namespace fs = std::filesystem;

namespace {

// The page shows the newest screenshots only.
constexpr std::size_t detail_screenshot_limit = 120;

// The name less every trailing `suffix` (matched exactly, letter case included).
std::string detail_without_suffixes(std::string name, std::string_view suffix) {
    while (name.ends_with(suffix)) name.resize(name.size() - suffix.size());
    return name;
}

std::string detail_pack_name(const std::string& file_name) {
    return detail_without_suffixes(detail_without_suffixes(file_name, ".disabled"), ".zip");
}

// A path as text, bytes that are not UTF-8 replaced.
std::string detail_path_text(const fs::path& path) {
    const auto& bytes = path.native();
    gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
    std::string text(valid);
    g_free(valid);
    return text;
}

std::optional<std::string> detail_icon(const std::optional<std::vector<std::uint8_t>>& bytes) {
    if (!bytes) return std::nullopt;
    return png_data_url(*bytes);
}

// Everything the game folder shows; each listing that fails is empty. Blocking.
struct DetailListings {
    std::vector<zr_mc::gamefiles::fsops::ModFile> mods;
    std::vector<zr_mc::gamefiles::packs::DataPack> resource_packs;
    std::vector<zr_mc::gamefiles::packs::ShaderPackFile> shader_packs;
    std::vector<zr_mc::gamefiles::worlds::WorldEntry> worlds;
    std::vector<zr_mc::gamefiles::screenshots::Screenshot> screenshots;
    std::uint64_t enabled_mods = 0;
};

// What the launcher recorded about the folder's files: the pack's files by lower-cased path, the
// add-on index, the added mod sets and where cached project icons lie. Blocking.
struct DetailRecords {
    std::unordered_map<std::string, std::optional<std::string>> pack_files;
    zr_mc::addons::index::AddonIndex addons;
    zr_mc::instance::content_state::SetStates sets;
    std::set<std::string> overlay_jars;
    fs::path icons;
};

DetailRecords detail_read_records(const fs::path& data_dir, const fs::path& instances, const std::string& id,
                                  const fs::path& game_dir) {
    DetailRecords records;
    if (auto pack = zr_mc::instance::content_state::load_pack_files(game_dir))
        for (const auto& [path, item] : *pack) records.pack_files[zr_mc::text::ascii_lower(path)] = item;
    if (zr_mc::check_component(id)) records.addons = zr_mc::addons::index::load_index(instances / id / ".launcher" / "addons.json");
    records.sets = zr_mc::instance::content_state::load_set_states(game_dir);
    records.overlay_jars = zr_mc::instance::content_state::recorded_overlay_jars(game_dir);
    records.icons = data_dir / "cache" / "modrinth" / "icons";
    return records;
}

// The mark of the first added set, by id, whose files hold the file's record key.
SetMark detail_set_mark(const DetailRecords& records, std::string_view folder, std::string_view file_name) {
    const auto key = zr_mc::addons::index::record_key(folder, file_name);
    for (const auto& [id, set] : records.sets) {
        if (!set.files.contains(key)) continue;
        return set_badge(folder, file_name, id, set);
    }
    return {};
}

std::optional<std::string> detail_project_icon(const DetailRecords& records,
                                               const std::optional<zr_mc::addons::index::AddonSource>& source) {
    if (!source) return std::nullopt;
    auto found = zr_mc::addons::cached_project_icon(records.icons, source->project_id);
    if (!found) return std::nullopt;
    return detail_path_text(*found);
}

// The overlay mod's own items in the pack: their files are the overlay's, never listed.
bool detail_overlay_item(const std::optional<std::string>& item) {
    return item && zr_mc::instance::content_state::is_overlay_item(*item);
}

DetailListings detail_list_folder(const fs::path& game_dir) {
    DetailListings listed;
    if (auto mods = zr_mc::gamefiles::fsops::list_mod_files(game_dir / "mods")) listed.mods = std::move(*mods);
    if (auto packs = zr_mc::gamefiles::packs::list_datapacks(game_dir / "resourcepacks"))
        listed.resource_packs = std::move(*packs);
    if (auto shaders = zr_mc::gamefiles::packs::list_shader_packs(game_dir)) listed.shader_packs = std::move(*shaders);
    if (auto worlds = zr_mc::gamefiles::worlds::list_worlds(game_dir)) listed.worlds = std::move(*worlds);
    if (auto shots = zr_mc::gamefiles::screenshots::list_screenshots(game_dir)) listed.screenshots = std::move(*shots);
    listed.enabled_mods = zr_mc::launch::util::count_enabled_mods(game_dir / "mods");
    return listed;
}

ModView detail_mod_view(zr_mc::gamefiles::fsops::ModFile file, const DetailRecords& records) {
    ModView view;
    const auto& metadata = file.metadata;
    const auto source = records.addons.fresh_record("mods", file.file_name, file.size, file.modified_ms);
    auto mark = detail_set_mark(records, "mods", file.file_name);
    if (source && source->title) view.name = *source->title;
    else if (mark.item_name) view.name = *mark.item_name;
    else if (metadata && metadata->name) view.name = *metadata->name;
    else view.name = detail_without_suffixes(detail_without_suffixes(file.file_name, ".disabled"), ".jar");
    if (metadata && metadata->version && !metadata->version->empty() &&
        metadata->version->find("${") == std::string::npos)
        view.version = *metadata->version;
    else if (source && source->version_number)
        view.version = *source->version_number;
    if (metadata) {
        view.authors = metadata->authors;
        view.description = metadata->description.value_or("");
        view.icon_url = detail_icon(metadata->icon);
    }
    if (!view.icon_url) view.icon_path = detail_project_icon(records, source);
    if (source) view.project_id = source->project_id;
    const auto pack_key = zr_mc::text::ascii_lower("mods/" + detail_without_suffixes(file.file_name, ".disabled"));
    if (auto found = records.pack_files.find(pack_key); found != records.pack_files.end()) {
        view.from_pack = true;
        view.item_id = found->second;
    }
    view.mod_set = std::move(mark.badge);
    view.file_name = std::move(file.file_name);
    view.enabled = file.enabled;
    view.size_bytes = file.size;
    return view;
}

PackView detail_pack_view(const std::string& file_name, std::string description, std::optional<std::string> icon_url,
                          std::uint64_t size, std::optional<std::int64_t> modified_ms, std::string_view folder,
                          const DetailRecords& records) {
    PackView view;
    const auto source = records.addons.fresh_record(folder, file_name, size, modified_ms);
    auto mark = detail_set_mark(records, folder, file_name);
    view.file_name = file_name;
    view.name = source && source->title ? *source->title : mark.item_name.value_or(detail_pack_name(file_name));
    view.description = std::move(description);
    if (folder == "shaderpacks") view.description = source ? source->version_number.value_or("") : "";
    view.enabled = true;
    view.icon_url = std::move(icon_url);
    if (!view.icon_url) view.icon_path = detail_project_icon(records, source);
    if (source) view.project_id = source->project_id;
    view.mod_set = std::move(mark.badge);
    view.size_bytes = size;
    return view;
}

}  // namespace

std::optional<std::string> set_item_name(const zr_mc::instance::content_state::AddedSet& set, std::string_view folder,
                                         std::string_view file_name) {
    auto file = set.files.find(zr_mc::addons::index::record_key(folder, file_name));
    if (file == set.files.end() || !file->second) return std::nullopt;
    auto item = set.item_names.find(*file->second);
    if (item == set.item_names.end()) return std::nullopt;
    return item->second;
}

SetMark set_badge(std::string_view folder, std::string_view file_name, const std::string& set_id,
                  const zr_mc::instance::content_state::AddedSet& set) {
    SetMark mark;
    if (auto purpose = modsets::read_set_purpose(nlohmann::json(set.purpose)))
        mark.badge = modsets::SetBadgeView{set_id, set.name, *purpose};
    mark.item_name = set_item_name(set, folder, file_name);
    return mark;
}

InstanceSettingsView settings_view(const zr_mc::instance::Instance& record) {
    InstanceSettingsView view;
    if (auto custom = std::get_if<zr_mc::instance::JavaSetting::Custom>(&record.java.value)) {
        view.java_mode = "custom";
        view.java_path = detail_path_text(custom->path);
    } else {
        view.java_mode = "auto";
    }
    view.min_memory_mb = record.memory.min_mb;
    view.max_memory_mb = record.memory.max_mb;
    view.memory_auto = record.memory_auto;
    view.jvm_args = record.jvm_args;
    view.width = record.window.width.value_or(1280);
    view.height = record.window.height.value_or(720);
    view.fullscreen = record.window.fullscreen;
    view.pre_launch = record.hooks.pre_launch.value_or("");
    view.post_exit = record.hooks.post_exit.value_or("");
    view.wrapper = record.hooks.wrapper.value_or("");
    view.notes = record.notes;
    return view;
}

std::string time_text(std::optional<std::int64_t> milliseconds) {
    if (!milliseconds || *milliseconds < -377'705'023'201'000 || *milliseconds > 253'402'207'200'000) return "";
    auto seconds = *milliseconds / 1000;
    auto rest = *milliseconds % 1000;
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    return zr_mc::instance::format_timestamp({seconds, static_cast<std::uint32_t>(rest) * 1'000'000u});
}

asio::awaitable<std::expected<InstanceDetailView, zr_mc::Error>> detail_view(std::shared_ptr<state::AppState> state,
                                                                             std::string id,
                                                                             std::uint64_t total_memory_bytes) {
    const auto instances = state->data_dir() / "instances";
    auto loading = zr_mc::instance::store::load_instance(instances, id);
    auto record = co_await std::move(loading);
    if (!record) co_return std::unexpected(record.error());

    auto finishing = versions::finish_interrupted_switch(state, *record);
    if (auto finished = co_await std::move(finishing); !finished)
        ZR_WARN("zorvanta_launcher_lib::commands::instances", "an interrupted version switch is not finished yet",
                {"instance", id}, {"error", finished.error().details});

    auto game_dir = zr_mc::gamefiles::instance_game_dir(instances, id);
    if (!game_dir) co_return std::unexpected(game_dir.error());

    auto listing = zr_rt::spawn_blocking([folder = *game_dir] { return detail_list_folder(folder); });
    auto listed = co_await std::move(listing);
    auto recording = zr_rt::spawn_blocking(
        [&, folder = *game_dir] { return detail_read_records(state->data_dir(), instances, id, folder); });
    const auto records = co_await std::move(recording);
    auto reading = zr_mc::gamefiles::fsops::read_server_list(*game_dir / "servers.dat");
    auto servers = co_await std::move(reading);

    InstanceDetailView view;
    view.summary = instance_view(instances, *record);
    view.settings = settings_view(*record);
    for (auto& mod : listed.mods) {
        if (zr_mc::instance::content_state::is_overlay_jar(records.overlay_jars, mod.file_name)) continue;
        const auto pack_key = zr_mc::text::ascii_lower("mods/" + detail_without_suffixes(mod.file_name, ".disabled"));
        if (auto found = records.pack_files.find(pack_key);
            found != records.pack_files.end() && detail_overlay_item(found->second))
            continue;
        view.mods.push_back(detail_mod_view(std::move(mod), records));
    }

    std::vector<std::pair<std::string, std::size_t>> pack_order;
    for (std::size_t i = 0; i < listed.resource_packs.size(); ++i)
        pack_order.emplace_back(zr_mc::instance::store::lower_case(listed.resource_packs[i].file_name), i);
    std::stable_sort(pack_order.begin(), pack_order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, index] : pack_order) {
        const auto& pack = listed.resource_packs[index];
        view.resource_packs.push_back(detail_pack_view(pack.file_name, pack.description.value_or(""),
                                                       detail_icon(pack.icon), pack.size, pack.modified_ms,
                                                       "resourcepacks", records));
    }
    for (const auto& pack : listed.shader_packs)
        view.shader_packs.push_back(detail_pack_view(pack.file_name, "", std::nullopt, pack.size.value_or(0),
                                                     pack.modified_ms, "shaderpacks", records));

    for (const auto& world : listed.worlds)
        view.worlds.push_back({world.folder, world.name, world.hardcore ? "hardcore" : world.game_mode,
                               time_text(world.last_played_ms), world.size, detail_icon(world.icon)});
    if (listed.screenshots.size() > detail_screenshot_limit) listed.screenshots.resize(detail_screenshot_limit);
    for (const auto& shot : listed.screenshots)
        view.screenshots.push_back({shot.file_name, detail_path_text(shot.path), time_text(shot.time_ms)});
    if (servers) view.servers = server_views(*servers);

    view.system_memory_mb = total_memory_bytes / (1024 * 1024);
    view.auto_memory_mb = zr_mc::launch::util::auto_memory(*record, view.system_memory_mb, listed.enabled_mods).second;
    co_return view;
}

}  // namespace zorvanta_launcher_lib::commands::instances

#include "fastpack/fastpack.hpp"

#include <algorithm>

#include "commands/modcenter/pack_manifest.hpp"
#include "fastpack/file.hpp"
#include "overlay/mod_install.hpp"
#include "state/app_state.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/mods/scan.hpp"
#include "zr_mc/paths.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::fastpack {

namespace fs = std::filesystem;
namespace asio = boost::asio;

namespace {

constexpr std::string_view fastpack_target = "zorvanta_launcher_lib::fastpack";
constexpr std::string_view packedit_target = "zorvanta_launcher_lib::commands::packedit";
constexpr const char* fast_pack_ids[] = {"packforge", "fastpackload", "quick-pack"};
constexpr const char* own_fast_pack_projects[] = {"zAREvE4D", "z4evEvi2"};
// The pack item id of quick-pack in the official pack's manifest.
constexpr std::string_view quick_pack_item = "zAREvE4D";

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::vector<std::string> ids_of(const zr_mc::mods::scan::ScannedModFile& file) {
    std::vector<std::string> ids;
    if (!file.jar) return ids;
    for (const auto& mod : file.jar->mods) {
        ids.push_back(mod.id);
        ids.insert(ids.end(), mod.provides.begin(), mod.provides.end());
    }
    return ids;
}

// The launcher's own fast-pack copy, as the pack state records it.
bool own_copy(const std::optional<PackProjects>& pack_state, const std::string& path) {
    if (!pack_state) return false;
    const auto wanted = ascii_lower(path);
    for (const auto& [key, project] : *pack_state)
        if (ascii_lower(key) == wanted && std::ranges::find(own_fast_pack_projects, project) != std::end(own_fast_pack_projects))
            return true;
    return false;
}

void save_switches(const fs::path& data_dir) {
    if (auto written = write_fast_packs_file(data_dir, state::switches().fast_packs_enabled.load(),
                                             state::switches().fast_packs_flag.load());
        !written)
        ZR_WARN(fastpack_target, "fast pack setting not saved", {"error", zr_mc::to_string(written.error())});
}

}  // namespace

asio::awaitable<ModsFolderContext> read_mods_folder(fs::path game_folder, std::optional<PackProjects> pack_state) {
    ModsFolderContext context;
    context.overlay_jar_at_hand = !overlay::published_overlay_jars().empty() || overlay::own_overlay_jar().has_value();
    context.overlay_wanted = state::switches().overlay_mod_wanted.load();
    context.fast_packs_on = state::switches().fast_packs_enabled.load() && state::switches().fast_packs_flag.load();
    const auto mods = game_folder / "mods";
    if (context.fast_packs_on) {
        try {
            context.other_fast_pack = co_await zr_rt::spawn_blocking([&] {
                const auto scan = zr_mc::mods::scan::scan_mods_folder(mods);
                for (const auto& file : scan.mods) {
                    if (!file.enabled) continue;
                    const auto path = "mods/" + file.file_name;
                    if (own_copy(pack_state, path)) continue;
                    for (const auto& id : ids_of(file))
                        if (std::ranges::find(fast_pack_ids, id) != std::end(fast_pack_ids)) return true;
                }
                return false;
            });
        } catch (const std::exception& e) {
            ZR_WARN(fastpack_target, "mods folder not read for the fast packs", {"error", std::string(e.what())});
        }
    }
    try {
        context.files = co_await zr_rt::spawn_blocking([&] {
            std::vector<ModFileEntry> files;
            for (const auto& file : zr_mc::mods::scan::scan_mods_folder(mods).mods)
                files.push_back(ModFileEntry{"mods/" + zr_mc::mods::scan::strip_disabled_suffix(file.file_name),
                                             ids_of(file), file.enabled});
            return files;
        });
    } catch (const std::exception& e) {
        ZR_WARN(packedit_target, "mods folder not read for the pack sync", {"error", std::string(e.what())});
    }
    co_return context;
}

void set_player_switch(const fs::path& data_dir, bool enabled) {
    if (state::switches().fast_packs_enabled.exchange(enabled) != enabled) save_switches(data_dir);
}

void set_content_flag(const fs::path& data_dir, bool flag) {
    if (state::switches().fast_packs_flag.exchange(flag) != flag) save_switches(data_dir);
}

asio::awaitable<std::expected<FastPacksView, error::CmdError>> fast_packs_view(fs::path instances_root,
                                                                              std::optional<std::string> instance_id,
                                                                              std::shared_ptr<state::AppState> state) {
    FastPacksView view{state::switches().fast_packs_flag.load(), true, true};
    if (!instance_id || !view.shown) co_return view;
    if (auto name = zr_mc::check_component(*instance_id); !name)
        co_return std::unexpected(error::CmdError::from_mc_error(name.error()));
    auto instance = co_await zr_mc::instance::store::load_instance(instances_root, *instance_id);
    if (!instance) co_return std::unexpected(error::CmdError::from_mc_error(instance.error()));
    auto game_folder = zr_mc::gamefiles::instance_game_dir(instances_root, *instance_id);
    if (!game_folder) co_return std::unexpected(error::CmdError::from_mc_error(game_folder.error()));
    // Until the manifest can be read (offline without a cache), whether it lists quick-pack
    // is not known and the view does not claim otherwise.
    auto looking = commands::modcenter::load_pack_manifest(std::move(state), std::move(*instance), std::move(*game_folder));
    auto lookup = co_await std::move(looking);
    if (std::holds_alternative<commands::modcenter::PackLookup::NotManaged>(lookup.outcome)) {
        view.official = false;
    } else if (auto* found = std::get_if<commands::modcenter::PackLookup::Found>(&lookup.outcome)) {
        const auto& items = found->manifest.zorvanta.items;
        view.available = std::ranges::any_of(items, [](const auto& item) { return item.id == quick_pack_item; });
    }
    co_return view;
}

}  // namespace zorvanta_launcher_lib::fastpack

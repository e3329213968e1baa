#include "commands/instances/mod_switch.hpp"

#include <optional>

#include "commands/jobs.hpp"
#include "commands/modcenter/apply.hpp"
#include "overlay/switches.hpp"
#include "state/app_state.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/instance/content_state.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::commands::instances {

namespace asio = boost::asio;
namespace fs = std::filesystem;
namespace content = zr_mc::instance::content_state;
using error::CmdError;

namespace {

// What the file is to the launcher, read from its records in the game folder. Blocking.
struct ModFileOwner {
    bool overlay_jar = false;
    std::optional<std::string> pack_item;
};

ModFileOwner mod_switch_owner(const fs::path& game_dir, const std::string& file_name) {
    ModFileOwner owner;
    if (content::is_overlay_jar(content::recorded_overlay_jars(game_dir), file_name)) {
        owner.overlay_jar = true;
        return owner;
    }
    std::string base = file_name;
    if (base.ends_with(".disabled")) base.resize(base.size() - 9);
    if (auto pack = content::load_pack_files(game_dir))
        if (auto found = pack->find("mods/" + base); found != pack->end()) owner.pack_item = found->second;
    return owner;
}

}  // namespace

asio::awaitable<std::expected<void, CmdError>> set_mod_enabled(std::shared_ptr<state::AppState> state,
                                                              std::string instance_id, std::string file_name,
                                                              bool enabled) {
    // Only a file directly inside mods/ is ever renamed.
    if (file_name.find_first_of("/\\") != std::string::npos || file_name.find("..") != std::string::npos)
        co_return std::unexpected(CmdError::unexpected_with("invalid mod file name"));
    auto game_dir = zr_mc::gamefiles::instance_game_dir(state->data_dir() / "instances", instance_id);
    if (!game_dir) co_return std::unexpected(CmdError::from_mc_error(game_dir.error()));

    auto reading = zr_rt::spawn_blocking([folder = *game_dir, file_name] { return mod_switch_owner(folder, file_name); });
    const auto owner = co_await std::move(reading);
    // The overlay mod's jar stays where the launcher put it; its switch is the overlay setting.
    if (owner.overlay_jar || (owner.pack_item && content::is_overlay_item(*owner.pack_item))) {
        overlay::sync_overlay_switch(state->data_dir(), enabled);
        co_return std::expected<void, CmdError>{};
    }
    // A pack item's file is the pack sync's to place or remove.
    if (owner.pack_item) {
        auto locking = state->content_jobs->instance_lock(instance_id)->lock();
        auto guard = co_await std::move(locking);
        modcenter::ModSelectionInput selection;
        selection.items.emplace(*owner.pack_item, enabled);
        auto applying = modcenter::apply_selection(state, instance_id, std::move(selection));
        co_return co_await std::move(applying);
    }

    auto renaming = zr_rt::spawn_blocking([file = *game_dir / "mods" / file_name, enabled] {
        return zr_mc::gamefiles::fsops::set_mod_file_enabled(file, enabled);
    });
    if (auto renamed = co_await std::move(renaming); !renamed)
        co_return std::unexpected(CmdError::from_mc_error(renamed.error()));
    co_return std::expected<void, CmdError>{};
}

}  // namespace zorvanta_launcher_lib::commands::instances

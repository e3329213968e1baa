#include "commands/modhealth/duplicates.hpp"

#include <algorithm>

#include "commands/instances/guard.hpp"
#include "state/app_state.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::commands::modhealth {

namespace fs = std::filesystem;
namespace asio = boost::asio;
using error::CmdError;

namespace {

constexpr const char* duplicates_target = "zorvanta_launcher_lib::commands::modhealth";

bool plain_mod_file_name(const std::string& name) {
    if (name.empty() || name.front() == '.') return false;
    if (std::ranges::any_of(name, [](unsigned char c) { return c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7f; }))
        return false;
    return zr_mc::gamefiles::fsops::is_mod_file_name(name);
}

}  // namespace

std::vector<std::string> clean_mod_file_names(std::vector<std::string> names) {
    std::erase_if(names, [](const std::string& name) { return !plain_mod_file_name(name); });
    return names;
}

void put_back_copies(const fs::path& mods_folder, const std::vector<std::string>& names) {
    for (const auto& name : names) {
        const auto path = mods_folder / (name + ".disabled");
        std::error_code error;
        if (!fs::exists(fs::symlink_status(path, error))) continue;
        if (auto on = zr_mc::gamefiles::fsops::set_mod_file_enabled(path, true); !on)
            ZR_WARN(duplicates_target, "duplicate copy not put back", {"error", zr_mc::to_string(on.error())},
                    {"file", name});
    }
}

asio::awaitable<std::expected<bool, CmdError>> undo_duplicates(std::shared_ptr<state::AppState> state, ModHealth& health,
                                                               std::string instance_id, std::vector<std::string> files) {
    auto names = clean_mod_file_names(std::move(files));
    for (const auto& name : names) health.add_undone(instance_id, name);

    // Never waits: a launch starting the game holds the lock, and the loader must not find
    // the mod twice while the game starts or runs.
    auto lock = state->content_jobs->instance_lock(instance_id);
    std::optional<InstanceLock::Guard> guard;
    if (instances::ensure_game_closed_for_mods(*state, instance_id)) guard = lock->try_lock();
    if (!guard) {
        for (auto& name : names) health.add_put_back(instance_id, std::move(name));
        co_return false;
    }
    auto game_dir = zr_mc::gamefiles::instance_game_dir(state->data_dir() / "instances", instance_id);
    if (!game_dir) co_return std::unexpected(CmdError::from_mc_error(game_dir.error()));
    auto putting = zr_rt::spawn_blocking(
        [mods = *game_dir / "mods", names = std::move(names)] { put_back_copies(mods, names); });
    co_await std::move(putting);
    co_return true;
}

}  // namespace zorvanta_launcher_lib::commands::modhealth

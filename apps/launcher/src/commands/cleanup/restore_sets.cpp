// "Geri al" for version sets that a set cleanup moved into the launcher trash.
#include <filesystem>

#include "commands/cleanup/record.hpp"
#include "commands/cleanup/round.hpp"
#include "commands/data/jobs.hpp"
#include "commands/launch/run.hpp"
#include "commands/versions/switch.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.cleanup.hpp"
#include "state/app_state.hpp"
#include "zr_data/housekeeping/cleanup_state.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/gamefiles/trash.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/instance/version_switch.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::commands::cleanup {

namespace asio = boost::asio;
namespace fs = std::filesystem;
namespace trash = zr_mc::gamefiles::trash;
using error::CmdError;

namespace {

constexpr const char* sets_log_target = "zorvanta_launcher_lib::commands::cleanup";

}  // namespace

asio::awaitable<std::expected<RestoredSetsView, CmdError>> cleanup_restore_sets(dispatch::CommandContext,
                                                                               std::vector<std::string> trash_ids) {
    auto state = launch::launcher_state();
    if (!state) co_return std::unexpected(CmdError::unexpected_with("the application state is not ready"));
    if (auto block = cleanup_block(*state)) co_return std::unexpected(block_error(*block));
    auto data_job = data::data_jobs()->begin(data::DataJobKind::Cleanup);
    if (!data_job) co_return std::unexpected(std::move(data_job.error()));
    const auto data_dir = state->data_dir();
    const auto trash_dir = data_dir / "trash";
    const auto instances_dir = data_dir / "instances";
    auto kept = co_await zr_rt::spawn_blocking([&] { return zr_data::housekeeping::load_kept_sets(data_dir); });

    RestoredSetsView view;
    for (const auto& trash_id : trash_ids) {
        auto entry = co_await zr_rt::spawn_blocking([&] { return trash::find_trash_entry(trash_dir, trash_id); });
        if (!entry || entry->kind != trash::TrashKind::VersionSet) {
            ++view.failed;
            continue;
        }
        const auto& minecraft = entry->name;
        auto instance_lock = state->content_jobs->instance_lock(entry->instance_id);
        auto instance_locking = instance_lock->lock();
        auto instance_guard = co_await std::move(instance_locking);
        auto switch_lock = versions::switch_lock();
        auto switch_locking = switch_lock->lock();
        auto switch_guard = co_await std::move(switch_locking);
        auto instance = co_await zr_mc::instance::store::load_instance(instances_dir, entry->instance_id);
        auto game_dir = zr_mc::gamefiles::instance_game_dir(instances_dir, entry->instance_id);
        if (!instance || !game_dir) {
            ++view.failed;
            continue;
        }
        const auto parked = zr_mc::instance::version_switch::versions_dir(*game_dir, minecraft);
        std::error_code error;
        const auto parked_status = fs::symlink_status(parked, error);
        const bool unsure = error && error != std::errc::no_such_file_or_directory;
        if (instance->mc_version == minecraft || fs::exists(parked_status) || unsure) {
            ZR_INFO(sets_log_target, "a new set took the old one's place; it stays in the trash",
                    {"instance", entry->instance_id}, {"minecraft", minecraft});
            ++view.taken;
            continue;
        }
        // A set goes back only inside the data folder or its instance's game folder.
        const std::vector<fs::path> folders{*game_dir};
        auto restored = co_await zr_rt::spawn_blocking(
            [&] { return trash::restore_trashed_item(trash_dir / entry->id, data_dir, folders); });
        if (!restored) {
            ZR_WARN(sets_log_target, "could not put a version set back", {"id", trash_id},
                    {"error", zr_mc::to_string(restored.error())});
            ++view.failed;
            continue;
        }
        ZR_INFO(sets_log_target, "put a version set back from the trash", {"instance", entry->instance_id},
                {"minecraft", minecraft});
        ++view.restored;
        kept.sets[entry->instance_id + "/" + minecraft] = now_ms();
    }
    if (view.restored > 0) {
        try {
            auto saved = co_await zr_rt::spawn_blocking([&] { return zr_data::housekeeping::save_kept_sets(kept, data_dir); });
            if (!saved)
                ZR_WARN(sets_log_target, "could not remember the sets put back", {"error", zr_mc::to_string(saved.error())});
        } catch (const std::exception&) {
        }
    }
    co_return view;
}

}  // namespace zorvanta_launcher_lib::commands::cleanup

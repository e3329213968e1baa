#include "commands/versions/switch.hpp"

#include "state/app_state.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::commands::versions {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using error::CmdError;

namespace {

constexpr const char* log_target = "zorvanta_launcher_lib::commands::versions";

asio::awaitable<bool> journal_present(fs::path journal) {
    auto looking = zr_rt::spawn_blocking([journal] {
        std::error_code error;
        return fs::exists(fs::symlink_status(journal, error));
    });
    co_return co_await std::move(looking);
}

}  // namespace

std::shared_ptr<InstanceLock> switch_lock() {
    static auto lock = std::make_shared<InstanceLock>();
    return lock;
}

fs::path switch_journal_path(const fs::path& game_dir) { return game_dir / ".zorvanta" / "version-switch.json"; }

asio::awaitable<std::expected<void, CmdError>> finish_interrupted_switch(std::shared_ptr<state::AppState> state,
                                                                         zr_mc::instance::Instance instance) {
    auto game_dir = zr_mc::gamefiles::instance_game_dir(state->data_dir() / "instances", instance.id);
    if (!game_dir) co_return std::unexpected(CmdError::from_mc_error(game_dir.error()));
    const auto journal = switch_journal_path(*game_dir);
    auto first_look = journal_present(journal);
    if (!co_await std::move(first_look)) co_return std::expected<void, CmdError>{};

    auto locking = switch_lock()->lock();
    auto guard = co_await std::move(locking);
    // Another caller may have finished the switch while this one waited.
    auto second_look = journal_present(journal);
    if (!co_await std::move(second_look)) co_return std::expected<void, CmdError>{};
    ZR_INFO(log_target, "finishing an interrupted version switch", {"instance", instance.id});
    // FIXME: carrying a recorded switch to its end needs the content sets' switch, which the
    // launcher does not have yet; until then the instance is refused rather than read half
    // switched.
    ZR_WARN(log_target, "could not finish a version switch", {"instance", instance.id},
            {"error", "finishing a version switch is not supported yet"});
    co_return std::unexpected(CmdError::from_mc_error(
        zr_mc::Error::not_supported("finishing the interrupted version switch of " + instance.id)));
}

asio::awaitable<void> finish_pending_switch(std::shared_ptr<state::AppState> state) {
    auto listing = zr_mc::instance::store::list_instances(state->data_dir() / "instances");
    auto instances = co_await std::move(listing);
    if (!instances) {
        ZR_WARN(log_target, "could not finish a version switch", {"error", zr_mc::to_string(instances.error())});
        co_return;
    }
    for (auto& instance : *instances) {
        auto finishing = finish_interrupted_switch(state, std::move(instance));
        // The switch logs its own failure; the next instance is settled all the same.
        co_await std::move(finishing);
    }
}

}  // namespace zorvanta_launcher_lib::commands::versions

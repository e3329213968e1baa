// The cleanup command bodies: the generated thunk reads the arguments; each body calls its
// one operation.
#include "commands/cleanup/record.hpp"
#include "commands/cleanup/round.hpp"
#include "commands/cleanup/trash_summary.hpp"
#include "commands/launch/run.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.cleanup.hpp"
#include "state/app_state.hpp"
#include "zr_data/files.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::commands::cleanup {

namespace asio = boost::asio;
using error::CmdError;

asio::awaitable<std::expected<bool, CmdError>> cleanup_auto(dispatch::CommandContext) {
    auto state = launch::launcher_state();
    if (!state) co_return true;
    auto record = co_await read_cleanup_state(state->data_dir());
    co_return record.auto_cleanup;
}

asio::awaitable<std::expected<bool, CmdError>> cleanup_set_auto(dispatch::CommandContext, bool on) {
    auto state = launch::launcher_state();
    if (!state) co_return std::unexpected(CmdError::unexpected_with("the application state is not ready"));
    if (!on) stop_running_round();
    try {
        auto data_dir = state->data_dir();
        auto stored = co_await zr_rt::spawn_blocking([&] { return store_auto_setting(data_dir, on); });
        if (!stored) co_return std::unexpected(CmdError::from_mc_error(stored.error()));
        co_return *stored;
    } catch (const std::exception& failure) {
        co_return std::unexpected(CmdError::unexpected(failure));
    }
}

asio::awaitable<std::expected<CleanupStatusView, CmdError>> cleanup_status(dispatch::CommandContext) {
    auto state = launch::launcher_state();
    if (!state) co_return std::unexpected(CmdError::unexpected_with("the application state is not ready"));
    try {
        auto data_dir = state->data_dir();
        auto measured = co_await zr_rt::spawn_blocking([&] {
            auto free = zr_data::available_space(data_dir);
            auto disk = zr_data::total_space(data_dir);
            return std::pair(free ? std::optional<std::uint64_t>(*free) : std::nullopt,
                             disk ? std::optional<std::uint64_t>(*disk) : std::nullopt);
        });
        // The gate after the measure: what holds the cleanup back now.
        co_return CleanupStatusView{cleanup_block(*state), measured.first, measured.second};
    } catch (const std::exception& failure) {
        co_return std::unexpected(CmdError::unexpected(failure));
    }
}

asio::awaitable<std::expected<TrashSummaryView, CmdError>> cleanup_trash(dispatch::CommandContext) {
    auto state = launch::launcher_state();
    if (!state) co_return std::unexpected(CmdError::unexpected_with("the application state is not ready"));
    const auto data_dir = state->data_dir();
    const auto trash_dir = data_dir / "trash";
    try {
        auto totals = co_await zr_rt::spawn_blocking([&] { return zr_mc::gamefiles::trash::measure_trash(trash_dir); });
        if (!totals)
            co_return std::unexpected(CmdError::make(
                "COP-LISTE", error::pick("Couldn't read the trash.", "Çöp kutusu okunamadı."), zr_mc::to_string(totals.error())));
        auto disk = zr_data::total_space(trash_dir);
        const auto cap = trash_size_cap(disk ? std::optional<std::uint64_t>(*disk) : std::nullopt);
        std::map<std::string, std::string> names;
        auto instances = co_await zr_mc::instance::store::list_instances(data_dir / "instances");
        if (instances)
            for (const auto& instance : *instances) names[instance.id] = instance.name;
        auto entries = co_await zr_rt::spawn_blocking([&] { return list_trash_entries(trash_dir); });
        co_return summarize_trash(*totals, std::move(entries), names, cap, now_ms());
    } catch (const std::exception& failure) {
        co_return std::unexpected(CmdError::unexpected(failure));
    }
}

}  // namespace zorvanta_launcher_lib::commands::cleanup

// The data folder command bodies: the generated thunk reads the arguments; each body calls its
// one operation.
#include "commands/data/move.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.data.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::commands::data {

namespace asio = boost::asio;
using error::CmdError;

asio::awaitable<std::expected<DataOverview, CmdError>> data_overview(dispatch::CommandContext) {
    auto task = overview();
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<MovePlanView, CmdError>> data_move_plan(dispatch::CommandContext, std::string picked) {
    auto task = plan(std::move(picked));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<void, CmdError>> data_move_start(dispatch::CommandContext, std::string picked,
                                                               dispatch::Channel<MoveProgressView> on_progress) {
    auto progress = [on_progress](const MoveProgressView& view) { on_progress.send(view); };
    auto restart = [] { restart_after_move(zr_shell::App::current()); };
    auto task = start(std::move(picked), progress, restart);
    co_return co_await std::move(task);
}

void data_move_cancel(const dispatch::CommandContext&) { cancel(); }

}  // namespace zorvanta_launcher_lib::commands::data

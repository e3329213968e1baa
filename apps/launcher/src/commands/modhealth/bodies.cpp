// The mod health command bodies: the generated thunk reads the arguments; each body calls its
// one operation.
#include "commands/modhealth/duplicates.hpp"
#include "commands/modhealth/keys.hpp"
#include "generated/command_bodies.hpp"
#include "commands/launch/run.hpp"
#include "state/app_state.hpp"

namespace zorvanta_launcher_lib::commands::modhealth {

namespace asio = boost::asio;
using error::CmdError;

asio::awaitable<std::expected<KeyFixView, CmdError>> mods_fix_keys(dispatch::CommandContext, std::string instance_id) {
    auto state = launch::launcher_state();
    if (!state) co_return std::unexpected(CmdError::unexpected_with("the application state is not ready"));
    auto task = fix_keys(std::move(state), std::move(instance_id));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<bool, CmdError>> mods_undo_keys(dispatch::CommandContext, std::string instance_id,
                                                             std::string backup) {
    auto state = launch::launcher_state();
    if (!state) co_return std::unexpected(CmdError::unexpected_with("the application state is not ready"));
    auto task = undo_keys(std::move(state), std::move(instance_id), std::move(backup));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<bool, CmdError>> mods_undo_duplicates(dispatch::CommandContext, std::string instance_id,
                                                                   std::vector<std::string> files) {
    auto state = launch::launcher_state();
    if (!state) co_return std::unexpected(CmdError::unexpected_with("the application state is not ready"));
    auto task = undo_duplicates(std::move(state), mod_health(), std::move(instance_id), std::move(files));
    co_return co_await std::move(task);
}

}  // namespace zorvanta_launcher_lib::commands::modhealth

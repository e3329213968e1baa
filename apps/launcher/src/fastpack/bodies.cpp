// The fast-pack command bodies.
#include "fastpack/fastpack.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.fastpack.hpp"
#include "state/app_state.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::fastpack {

namespace {

std::shared_ptr<state::AppState> fastpack_state() {
    auto app = zr_shell::App::current();
    return app ? app->state<state::AppState>() : nullptr;
}

}  // namespace

void fast_packs_configure(const dispatch::CommandContext&, bool enabled) {
    if (auto state = fastpack_state()) set_player_switch(state->data_dir(), enabled);
}

boost::asio::awaitable<std::expected<FastPacksView, error::CmdError>> fast_packs_state(
    dispatch::CommandContext, std::optional<std::string> instance_id) {
    auto state = fastpack_state();
    if (!state) co_return std::unexpected(error::CmdError::unexpected_with("the launcher's state is not ready"));
    auto task = fast_packs_view(state->data_dir() / "instances", std::move(instance_id), state);
    co_return co_await std::move(task);
}

}  // namespace zorvanta_launcher_lib::fastpack

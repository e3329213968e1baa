#include "commands/instances/graphics.hpp"

#include "commands/instances/guard.hpp"
#include "state/app_state.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/instance/options.hpp"
#include "zr_mc/instance/store.hpp"

namespace zorvanta_launcher_lib::commands::instances {

namespace asio = boost::asio;
namespace options = zr_mc::instance::options;
using error::CmdError;

namespace {

struct Target {
    std::filesystem::path game_dir;
    std::string mc_version;
};

asio::awaitable<std::expected<Target, CmdError>> target_of(std::filesystem::path instances, std::string id) {
    auto loading = zr_mc::instance::store::load_instance(instances, id);
    auto record = co_await std::move(loading);
    if (!record) co_return std::unexpected(CmdError::from_mc_error(record.error()));
    auto game_dir = zr_mc::gamefiles::instance_game_dir(instances, id);
    if (!game_dir) co_return std::unexpected(CmdError::from_mc_error(game_dir.error()));
    co_return Target{*game_dir, record->mc_version};
}

}  // namespace

asio::awaitable<std::expected<options::GraphicsState, CmdError>> graphics_state(std::shared_ptr<state::AppState> state,
                                                                               std::string id) {
    auto finding = target_of(state->data_dir() / "instances", std::move(id));
    auto target = co_await std::move(finding);
    if (!target) co_return std::unexpected(target.error());
    auto reading = options::read_graphics_state(target->game_dir, target->mc_version);
    co_return co_await std::move(reading);
}

asio::awaitable<std::expected<options::GraphicsState, CmdError>> set_graphics(std::shared_ptr<state::AppState> state,
                                                                             std::string id,
                                                                             options::GraphicsPreset preset) {
    auto guarding = ensure_game_closed_for_graphics(state, id);
    auto guard = co_await std::move(guarding);
    if (!guard) co_return std::unexpected(guard.error());
    auto finding = target_of(state->data_dir() / "instances", std::move(id));
    auto target = co_await std::move(finding);
    if (!target) co_return std::unexpected(target.error());
    auto applying = options::switch_graphics_preset(target->game_dir, target->mc_version, preset);
    auto applied = co_await std::move(applying);
    if (!applied) co_return std::unexpected(CmdError::from_mc_error(applied.error()));
    co_return std::move(*applied);
}

}  // namespace zorvanta_launcher_lib::commands::instances

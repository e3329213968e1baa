#include "commands/instances/shaders.hpp"

#include "commands/instances/guard.hpp"
#include "state/app_state.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/instance/packs.hpp"
#include "zr_mc/paths.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::commands::instances {

namespace asio = boost::asio;
namespace shaders = zr_mc::instance::shaders;
using error::CmdError;

namespace {

// The pack's file name without ".disabled" and ".zip".
ShaderView shader_pack_name(std::string_view pack, bool on) {
    std::string name(pack);
    if (name.ends_with(".disabled")) name.resize(name.size() - 9);
    if (name.ends_with(".zip")) name.resize(name.size() - 4);
    return ShaderView{std::move(name), on};
}

struct Shader {
    std::filesystem::path game_dir;
    std::optional<shaders::ShaderState> state;
};

asio::awaitable<std::expected<Shader, CmdError>> shader_of(std::shared_ptr<state::AppState> state, std::string id) {
    auto game_dir = zr_mc::gamefiles::instance_game_dir(state->data_dir() / "instances", id);
    if (!game_dir) co_return std::unexpected(CmdError::from_mc_error(game_dir.error()));
    auto loading = shaders::load_shader_state(*game_dir);
    auto shader = co_await std::move(loading);
    if (!shader) co_return std::unexpected(CmdError::from_mc_error(shader.error()));
    co_return Shader{*game_dir, std::move(*shader)};
}

}  // namespace

asio::awaitable<std::expected<std::optional<ShaderView>, CmdError>> shader_view(std::shared_ptr<state::AppState> state,
                                                                                std::string id) {
    auto loading = shader_of(state, id);
    auto shader = co_await std::move(loading);
    if (!shader) co_return std::unexpected(shader.error());
    if (!shader->state) co_return std::optional<ShaderView>{};
    co_return shader_pack_name(shader->state->pack, shader->state->enabled);
}

asio::awaitable<std::expected<std::optional<ShaderView>, CmdError>> set_shader(std::shared_ptr<state::AppState> state,
                                                                              std::string id, bool on) {
    auto guarding = ensure_game_closed_for_graphics(state, id);
    auto guard = co_await std::move(guarding);
    if (!guard) co_return std::unexpected(guard.error());
    auto loading = shader_of(state, id);
    auto shader = co_await std::move(loading);
    if (!shader) co_return std::unexpected(shader.error());
    if (!shader->state) co_return std::optional<ShaderView>{};

    if (shader->state->enabled != on) {
        auto writing = zr_rt::spawn_blocking([folder = shader->game_dir, on]() -> std::expected<void, zr_mc::Error> {
            auto text = shaders::read_iris_properties(folder);
            if (!text) return std::unexpected(text.error());
            std::optional<std::string_view> current;
            if (*text) current = **text;
            auto changed = shaders::set_enable_shaders(current, on);
            if (!changed) return {};
            return zr_mc::paths::write_file_synced(folder / "config" / "iris.properties", *changed);
        });
        auto written = co_await std::move(writing);
        if (!written) co_return std::unexpected(CmdError::from_mc_error(written.error()));
    }
    co_return shader_pack_name(shader->state->pack, on);
}

}  // namespace zorvanta_launcher_lib::commands::instances

#include "commands/instances/graphics.hpp"

#include "commands/instances/guard.hpp"
#include "state/app_state.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/instance/options.hpp"
#include "zr_mc/instance.hpp"
#include "zr_mc/instance/keys.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/runtime.hpp"

#include <fstream>
#include <iterator>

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

// An edit's target, with the instance lock held until the edit has ended.
struct GuardedTarget : Target {
    InstanceLock::Guard guard;
};

asio::awaitable<std::expected<GuardedTarget, CmdError>> guarded_target(std::shared_ptr<state::AppState> state,
                                                                       std::string id) {
    auto guarding = ensure_game_closed_for_graphics(state, id);
    auto guard = co_await std::move(guarding);
    if (!guard) co_return std::unexpected(guard.error());
    auto finding = target_of(state->data_dir() / "instances", std::move(id));
    auto target = co_await std::move(finding);
    if (!target) co_return std::unexpected(target.error());
    co_return GuardedTarget{std::move(*target), std::move(*guard)};
}

// options.txt's text; none when there is no such file.
asio::awaitable<std::expected<std::optional<std::string>, CmdError>> read_options(std::filesystem::path game_dir) {
    auto reading = zr_rt::spawn_blocking([game_dir]() -> std::expected<std::optional<std::string>, CmdError> {
        const auto path = game_dir / "options.txt";
        std::error_code error;
        if (!std::filesystem::exists(path, error) && !error) return std::optional<std::string>{};
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (error || (!in.good() && !in.eof()))
            return std::unexpected(CmdError::from_mc_error(zr_mc::Error::io(path, error ? error : std::make_error_code(std::errc::io_error))));
        return std::optional<std::string>{std::move(text)};
    });
    co_return co_await std::move(reading);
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
    auto guarding = guarded_target(state, std::move(id));
    auto target = co_await std::move(guarding);
    if (!target) co_return std::unexpected(target.error());
    auto applying = options::switch_graphics_preset(target->game_dir, target->mc_version, preset);
    auto applied = co_await std::move(applying);
    if (!applied) co_return std::unexpected(CmdError::from_mc_error(applied.error()));
    co_return std::move(*applied);
}

asio::awaitable<std::expected<options::GraphicsSwitch, CmdError>> switch_graphics(std::shared_ptr<state::AppState> state,
                                                                         std::string id, options::GraphicsPreset preset) {
    auto guarding = guarded_target(state, std::move(id));
    auto target = co_await std::move(guarding);
    if (!target) co_return std::unexpected(target.error());

    std::optional<std::string> backup;
    if (zr_mc::instance::mc_version_at_least(target->mc_version, options::presets_floor)) {
        auto reading = read_options(target->game_dir);
        auto text = co_await std::move(reading);
        if (!text) co_return std::unexpected(text.error());
        // A copy only when the pick changes the file, so "Geri al" always has something to undo.
        if (*text && options::apply_preset_to_options(**text, target->mc_version, preset) != **text) {
            auto copying = zr_mc::instance::keys::backup_options_txt(target->game_dir, **text);
            auto copied = co_await std::move(copying);
            if (!copied) co_return std::unexpected(CmdError::from_mc_error(copied.error()));
            backup = std::move(*copied);
        }
    }
    auto applying = options::switch_graphics_preset(target->game_dir, target->mc_version, preset);
    auto applied = co_await std::move(applying);
    if (!applied) co_return std::unexpected(CmdError::from_mc_error(applied.error()));
    co_return options::GraphicsSwitch{std::move(*applied), std::move(backup)};
}

asio::awaitable<std::expected<std::optional<options::GraphicsState>, CmdError>> undo_graphics(
    std::shared_ptr<state::AppState> state, std::string id, std::string backup) {
    auto guarding = guarded_target(state, std::move(id));
    auto target = co_await std::move(guarding);
    if (!target) co_return std::unexpected(target.error());

    auto copy_reading = zr_mc::instance::keys::read_options_backup(target->game_dir, backup);
    auto copy = co_await std::move(copy_reading);
    if (!copy) co_return std::unexpected(CmdError::from_mc_error(copy.error()));
    if (!*copy) co_return std::optional<options::GraphicsState>{};
    auto reading = read_options(target->game_dir);
    auto current = co_await std::move(reading);
    if (!current) co_return std::unexpected(current.error());
    auto restored = *current ? options::undo_graphics_switch(**copy, **current, target->mc_version) : **copy;
    if (!*current || restored != **current) {
        auto path = target->game_dir / "options.txt";
        auto writing = zr_rt::spawn_blocking(
            [path, restored] { return zr_mc::gamefiles::fsops::edit_options_txt_blocking(path, restored); });
        auto written = co_await std::move(writing);
        if (!written) co_return std::unexpected(CmdError::from_mc_error(written.error()));
    }
    auto dropping = zr_mc::instance::keys::drop_options_backup(target->game_dir, backup);
    co_await std::move(dropping);
    ZR_INFO("zorvanta_launcher_lib::commands::instances", "graphics preset switch undone");
    auto state_reading = options::read_graphics_state(target->game_dir, target->mc_version);
    co_return std::optional<options::GraphicsState>{co_await std::move(state_reading)};
}

}  // namespace zorvanta_launcher_lib::commands::instances

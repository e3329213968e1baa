#include "commands/instances/settings.hpp"

#include <algorithm>

#include "zr_mc/instance/defaults.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/server/edit.hpp"

namespace zorvanta_launcher_lib::commands::instances {

namespace asio = boost::asio;
namespace instance = zr_mc::instance;
using error::CmdError;

namespace {
std::optional<std::string> hook(std::string_view text) {
    auto trimmed = zr_mc::trim_white_space(text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}
}  // namespace

instance::Instance with_settings(instance::Instance record, const InstanceSettingsView& settings,
                                 std::uint64_t total_memory_bytes) {
    auto java_path = settings.java_path ? std::string(zr_mc::trim_white_space(*settings.java_path)) : std::string();
    if (settings.java_mode == "custom" && !java_path.empty())
        record.java = instance::JavaSetting{instance::JavaSetting::Custom{std::move(java_path)}};
    else
        record.java = instance::JavaSetting{instance::JavaSetting::Auto{}};
    record.memory =
        instance::defaults::bounded_memory(settings.min_memory_mb, settings.max_memory_mb, total_memory_bytes);
    record.memory_auto = settings.memory_auto;
    record.jvm_args = std::string(zr_mc::trim_white_space(settings.jvm_args));
    record.window.width = std::max<std::uint32_t>(settings.width, 640);
    record.window.height = std::max<std::uint32_t>(settings.height, 480);
    record.window.fullscreen = settings.fullscreen;
    record.hooks.pre_launch = hook(settings.pre_launch);
    record.hooks.post_exit = hook(settings.post_exit);
    record.hooks.wrapper = hook(settings.wrapper);
    record.notes = settings.notes;
    return record;
}

asio::awaitable<std::expected<void, CmdError>> update_settings(std::filesystem::path instances, std::string id,
                                                               InstanceSettingsView settings) {
    auto loading = instance::store::load_instance(instances, id);
    auto record = co_await std::move(loading);
    if (!record) co_return std::unexpected(CmdError::from_mc_error(record.error()));
    auto changed = with_settings(std::move(*record), settings, instance::defaults::total_memory_bytes());
    auto saving = instance::store::update_instance(instances, std::move(changed));
    if (auto saved = co_await std::move(saving); !saved) co_return std::unexpected(CmdError::from_mc_error(saved.error()));
    co_return std::expected<void, CmdError>{};
}

}  // namespace zorvanta_launcher_lib::commands::instances

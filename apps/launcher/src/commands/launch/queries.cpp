#include "commands/launch/queries.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "commands/launch/run.hpp"
#include "state/app_state.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.launch.hpp"
#include "zr_api/types/zr_mc.launch.detached.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/launch/util.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::commands::launch {

namespace asio = boost::asio;
using error::CmdError;

namespace {

constexpr const char* target = "zorvanta_launcher_lib::commands::launch";

std::string meminfo_text() {
    std::ifstream file("/proc/meminfo");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

std::vector<std::string> running_instances(const std::vector<state::RunningGame>& games) {
    std::vector<std::string> ids;
    for (const auto& game : games) {
        if (game.ended || std::ranges::find(ids, game.instance_id) != ids.end()) continue;
        ids.push_back(game.instance_id);
    }
    return ids;
}

std::vector<AdoptedGameView> adopted_views(const std::vector<state::RunningGame>& games) {
    std::vector<AdoptedGameView> views;
    for (const auto& game : games) {
        if (!game.adopted) continue;
        // The session counts from the window's showing; the start stands in while that is not known.
        const auto shown = game.handle ? game.handle->window_shown_ms.load() : 0;
        const auto since = std::max<std::int64_t>(shown != 0 ? shown : game.started_ms, 0);
        std::optional<zr_mc::launch::detached::GameAccount> account;
        if (game.account_id && game.account_name) account = zr_mc::launch::detached::GameAccount{*game.account_id, *game.account_name};
        views.push_back(AdoptedGameView{game.number, game.instance_id, since, std::move(account)});
    }
    return views;
}

bool plain_world_name(std::string_view world) {
    return !world.empty() && world != "." && world != ".." && world.find_first_of("/:\\") == std::string_view::npos;
}

std::optional<std::string> common_account(const std::vector<std::string>& names) {
    if (names.empty()) return std::nullopt;
    if (!std::ranges::all_of(names, [&](const std::string& name) { return name == names.front(); })) return std::nullopt;
    return names.front();
}

std::optional<std::uint64_t> meminfo_bytes(std::string_view text, std::string_view key) {
    std::size_t at = 0;
    while (at < text.size()) {
        auto end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        auto line = text.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ':') continue;
        auto rest = line.substr(key.size() + 1);
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        std::uint64_t kib = 0;
        if (std::from_chars(rest.data(), rest.data() + rest.size(), kib).ec != std::errc{}) return std::nullopt;
        return kib * 1024;
    }
    return std::nullopt;
}

asio::awaitable<std::expected<WorldOpenView, CmdError>> world_open(std::string instance_id, std::string world) {
    if (!plain_world_name(world)) co_return WorldOpenView{false, std::nullopt};
    auto state = launcher_state();
    if (!state) co_return std::unexpected(CmdError::unexpected_with("the launcher's state is not ready"));
    auto component = zr_mc::check_component(instance_id);
    if (!component) co_return std::unexpected(CmdError::from_mc_error(component.error()));
    const auto game_folder = state->data_dir() / "instances" / instance_id / "minecraft";
    std::vector<std::string> names;
    {
        std::lock_guard lock(state->running_games_mutex);
        for (const auto& game : state->running_games)
            if (game.game_dir == game_folder && game.account_name) names.push_back(*game.account_name);
    }
    const bool open = world_in_use(game_folder / "saves" / world);
    co_return WorldOpenView{open, open ? common_account(names) : std::nullopt};
}

asio::awaitable<std::expected<bool, CmdError>> memory_fits(std::string instance_id) {
    auto state = launcher_state();
    if (!state) co_return std::unexpected(CmdError::unexpected_with("the launcher's state is not ready"));
    auto instance = co_await zr_mc::instance::store::load_instance(state->data_dir() / "instances", instance_id);
    if (!instance) co_return std::unexpected(CmdError::from_mc_error(instance.error()));
    const auto game_folder = state->data_dir() / "instances" / instance_id / "minecraft";
    const auto text = meminfo_text();
    const auto total_mib = meminfo_bytes(text, "MemTotal").value_or(0) / 1'048'576;
    std::uint64_t max_mb = instance->memory.max_mb;
    if (instance->memory_auto)
        max_mb = zr_mc::launch::util::auto_memory(*instance, total_mib,
                                                  zr_mc::launch::util::count_enabled_mods(game_folder / "mods"))
                     .second;
    const auto available_mb = meminfo_bytes(text, "MemAvailable").value_or(0) / 1'048'576;
    // The Java virtual machine's own share beside its heap.
    const bool fits = available_mb >= max_mb + 1024;
    ZR_INFO(target, "memory for another game", {"instance", instance_id}, {"max_mb", max_mb},
            {"available_mb", available_mb}, {"fits", fits});
    co_return fits;
}

}  // namespace zorvanta_launcher_lib::commands::launch

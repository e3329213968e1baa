// "Devam et": the world or server an instance's player played last, as the page shows it and
// hands back to the launch as its quick-play target.
#include <time.h>

#include <algorithm>

#include "commands/accounts/views.hpp"
#include "commands/launch/run.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.resume.hpp"
#include "state/app_state.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.resume.hpp"
#include "zr_api/types/zr_mc.launch.command.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/gamefiles/logs.hpp"
#include "zr_mc/launch/log.hpp"
#include "zr_mc/server/resume.hpp"
#include "zr_mc/version/model.hpp"
#include "zr_mc/version/resolve.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::commands::resume {

namespace asio = boost::asio;
namespace fs = std::filesystem;
namespace finder = zr_mc::server::resume;
using error::CmdError;

namespace {

constexpr const char* target = "zorvanta_launcher_lib::commands::resume";

// Milliseconds since the epoch as RFC 3339 in UTC ("2026-12-17T10:00:00Z", with milliseconds
// when there are any).
std::optional<std::string> rfc3339_utc(std::optional<std::int64_t> ms) {
    if (!ms) return std::nullopt;
    const std::int64_t seconds = *ms >= 0 ? *ms / 1000 : (*ms - 999) / 1000;
    const auto millis = static_cast<int>(*ms - seconds * 1000);
    const time_t whole = static_cast<time_t>(seconds);
    struct tm parts{};
    if (!gmtime_r(&whole, &parts)) return std::nullopt;
    char text[40];
    if (millis != 0)
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                      parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, millis);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                      parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return std::string(text);
}

// The launcher's captured logs of the instance's game sessions, newest first; none when the
// folder cannot be listed.
std::vector<fs::path> session_logs(const fs::path& logs_dir, const std::string& instance_id) {
    std::vector<fs::path> logs;
    if (auto listed = zr_mc::gamefiles::fsops::list_game_logs(logs_dir, instance_id))
        for (const auto& file : *listed) logs.push_back(logs_dir / file.file_name);
    return logs;
}

ResumeView view_of(const finder::ResumeTarget& found) {
    using zr_mc::launch::command::QuickPlay;
    const auto icon = found.icon ? std::optional<std::string>(accounts::png_data_url(*found.icon)) : std::nullopt;
    if (found.choice.kind == finder::ResumeChoice::Kind::World)
        return ResumeView{ResumeKind::World, found.name, rfc3339_utc(found.choice.last_played_ms), icon,
                          QuickPlay{QuickPlay::Singleplayer{found.choice.folder}}};
    return ResumeView{ResumeKind::Server, found.name, rfc3339_utc(found.choice.last_played_ms), icon,
                      QuickPlay{QuickPlay::Multiplayer{found.choice.host, found.choice.port}}};
}

}  // namespace

asio::awaitable<std::expected<std::optional<ResumeView>, CmdError>> resume_target(dispatch::CommandContext,
                                                                                  std::string instance_id) {
    auto state = launch::launcher_state();
    if (!state) co_return std::unexpected(CmdError::unexpected_with("the launcher's state is not ready"));
    const auto instances = state->data_dir() / "instances";
    auto loading = zr_mc::instance::store::load_instance(instances, instance_id);
    auto instance = co_await std::move(loading);
    if (!instance) co_return std::unexpected(CmdError::from_mc_error(instance.error()));

    // Quick play came with Minecraft 1.20: a version without both of its rules has nothing to resume.
    // Named: the reader takes the paths by reference and runs after this statement.
    const auto game = launch::launch_game_paths(*state);
    auto reading = zr_mc::version::resolve::read_installed_version_json(game, instance->mc_version);
    auto version = co_await std::move(reading);
    if (!version || !*version || !finder::version_has_quick_play(**version)) co_return std::optional<ResumeView>{};

    auto component = zr_mc::check_component(instance_id);
    if (!component) co_return std::unexpected(CmdError::from_mc_error(component.error()));
    const auto game_dir = instances / instance_id / "minecraft";
    const auto logs_dir = state->data_dir() / "logs";
    auto search = zr_rt::spawn_blocking([game_dir, logs_dir, instance_id]() -> std::optional<finder::ResumeTarget> {
        const auto sources = finder::read_resume_sources(game_dir, session_logs(logs_dir, instance_id));
        auto choice = finder::choose_resume_target(sources);
        if (!choice) return std::nullopt;
        return finder::describe_resume_target(game_dir, *choice);
    });
    std::optional<finder::ResumeTarget> found;
    try {
        found = co_await std::move(search);
    } catch (const std::exception& failure) {
        ZR_DEBUG(target, "no resume target", {"error", std::string(failure.what())});
        co_return std::optional<ResumeView>{};
    }
    if (!found) co_return std::optional<ResumeView>{};
    co_return std::optional<ResumeView>(view_of(*found));
}

}  // namespace zorvanta_launcher_lib::commands::resume

#include "commands/library/instance_files.hpp"

#include <atomic>
#include <map>
#include <mutex>

#include "commands/library/views.hpp"
#include "state/app_state.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/gamefiles/logs.hpp"
#include "zr_mc/instance/record.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/instance/usage.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::commands::library {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using error::CmdError;
using zr_mc::gamefiles::logs::LogFile;

namespace {

constexpr const char* files_target = "zorvanta_launcher_lib::commands::library";

std::optional<std::string> time_text(const std::optional<std::int64_t>& ms) {
    return ms ? utc_time_of_ms(*ms) : std::nullopt;
}

GameLogSessionView session_view(const LogFile& file, zr_mc::gamefiles::logs::LogSource source, bool live) {
    return GameLogSessionView{file.file_name, source, time_text(file.started_ms), time_text(file.modified_ms), file.size, live};
}

// The measurements of the process: the last one of each instance, and the one walk under way.
struct DiskUsageJobs {
    struct Cached {
        std::uint64_t signature = 0;
        InstanceDiskUsageView usage;
    };
    struct Current {
        std::string request_id;
        std::shared_ptr<std::atomic<bool>> stop;
    };
    std::mutex cache_mutex;
    std::map<std::string, Cached> cache;
    std::mutex current_mutex;
    std::optional<Current> current;

    static DiskUsageJobs& get() {
        static DiskUsageJobs jobs;
        return jobs;
    }
};

}  // namespace

std::optional<std::string> live_log_name(state::AppState& state, const std::string& instance_id) {
    std::lock_guard lock(state.running_games_mutex);
    for (const auto& game : state.running_games)
        if (game.instance_id == instance_id && !game.ended && !game.log_file_name.empty()) return game.log_file_name;
    return std::nullopt;
}

asio::awaitable<std::expected<std::vector<GameLogSessionView>, CmdError>> instance_logs(fs::path data_dir,
                                                                                       std::string instance_id,
                                                                                       std::optional<std::string> live_name) {
    using zr_mc::gamefiles::logs::LogSource;
    const auto logs_dir = data_dir / "logs";
    auto captured = co_await zr_rt::spawn_blocking(
        [&] { return zr_mc::gamefiles::fsops::list_game_logs(logs_dir, instance_id); });
    if (!captured) {
        if (captured.error().is_cancelled()) co_return std::unexpected(CmdError::from_mc_error(captured.error()));
        co_return std::unexpected(CmdError::make("KAYIT-LISTE",
                                                 error::pick("Couldn't read the game logs.", "Oyun kayıtları okunamadı."),
                                                 zr_mc::to_string(captured.error())));
    }
    std::vector<GameLogSessionView> views;
    for (const auto& file : *captured)
        views.push_back(session_view(file, LogSource::Launcher, live_name && *live_name == file.file_name));

    // The game's own files are optional: an id that is no safe folder name reads none.
    auto game_dir = zr_mc::gamefiles::instance_game_dir(data_dir / "instances", instance_id);
    if (!game_dir) co_return views;
    const auto own_dir = *game_dir / "logs";
    auto own = co_await zr_rt::spawn_blocking([&] { return zr_mc::gamefiles::fsops::list_own_logs(own_dir); });
    if (!own) {
        ZR_WARN(files_target, "could not list the game's own logs", {"error", zr_mc::to_string(own.error())});
        co_return views;
    }
    for (const auto& file : *own) views.push_back(session_view(file, LogSource::Game, false));
    co_return views;
}

asio::awaitable<std::expected<InstanceDiskUsageView, CmdError>> measure_instance(fs::path instances,
                                                                                 std::string instance_id,
                                                                                 std::string request_id) {
    auto folder = zr_mc::gamefiles::child_path(instances, instance_id);
    if (!folder) co_return std::unexpected(CmdError::from_mc_error(folder.error()));
    auto& jobs = DiskUsageJobs::get();
    const auto signature = co_await zr_rt::spawn_blocking([&] { return zr_mc::instance::usage::signature(*folder); });
    {
        std::lock_guard lock(jobs.cache_mutex);
        if (auto found = jobs.cache.find(instance_id); found != jobs.cache.end() && found->second.signature == signature)
            co_return found->second.usage;
    }
    auto stop = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(jobs.current_mutex);
        if (jobs.current) jobs.current->stop->store(true);
        jobs.current = DiskUsageJobs::Current{request_id, stop};
    }
    auto measured = co_await zr_rt::spawn_blocking([&] { return zr_mc::instance::usage::measure(*folder, *stop); });
    {
        std::lock_guard lock(jobs.current_mutex);
        if (jobs.current && jobs.current->request_id == request_id && jobs.current->stop == stop) jobs.current.reset();
    }
    if (!measured) {
        if (measured.error().is_cancelled()) co_return std::unexpected(CmdError::cancelled("the measurement was stopped"));
        co_return std::unexpected(CmdError::from_mc_error(measured.error()));
    }
    InstanceDiskUsageView view{measured->bytes, measured->files};
    {
        std::lock_guard lock(jobs.cache_mutex);
        jobs.cache[instance_id] = DiskUsageJobs::Cached{signature, view};
    }
    co_return view;
}

void stop_measurement(const std::string& request_id) {
    auto& jobs = DiskUsageJobs::get();
    std::lock_guard lock(jobs.current_mutex);
    if (jobs.current && jobs.current->request_id == request_id) jobs.current->stop->store(true);
}

asio::awaitable<std::expected<void, CmdError>> set_instance_group(fs::path instances, std::string instance_id,
                                                                 std::optional<std::string> group) {
    auto loading = zr_mc::instance::store::load_instance(instances, instance_id);
    auto record = co_await std::move(loading);
    if (!record) co_return std::unexpected(CmdError::from_mc_error(record.error()));
    record->group = zr_mc::instance::normalise_group(group);
    auto updating = zr_mc::instance::store::update_instance(instances, std::move(*record));
    if (auto updated = co_await std::move(updating); !updated)
        co_return std::unexpected(CmdError::from_mc_error(updated.error()));
    co_return std::expected<void, CmdError>{};
}

}  // namespace zorvanta_launcher_lib::commands::library

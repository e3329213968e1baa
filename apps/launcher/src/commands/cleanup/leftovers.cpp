// Measuring the leftovers: gathers the scan's inputs (the instances' game folders and last
// plays, the games running now) and has the data folder library measure on the blocking pool.
#include <algorithm>
#include <cstdlib>

#include "commands/cleanup/round.hpp"
#include "commands/data/jobs.hpp"
#include "context/identity.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.cleanup.hpp"
#include "state/app_state.hpp"
#include "zr_data/housekeeping.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::commands::cleanup {

namespace asio = boost::asio;
namespace housekeeping = zr_data::housekeeping;
using error::CmdError;

asio::awaitable<LeftoverInputs> leftover_inputs(std::shared_ptr<state::AppState> state) {
    LeftoverInputs inputs;
    const auto instances = state->data_dir() / "instances";
    auto listing = zr_mc::instance::store::list_instances(instances);
    auto records = co_await std::move(listing);
    if (records) {
        for (const auto& record : *records) {
            if (auto game = zr_mc::gamefiles::instance_game_dir(instances, record.id))
                inputs.context.game_dirs.push_back(std::move(*game));
            if (record.last_played_at)
                inputs.context.last_played_ms[record.id] =
                    record.last_played_at->seconds * 1000 + record.last_played_at->nanos / 1'000'000;
        }
    }
    {
        std::lock_guard lock(state->running_games_mutex);
        for (const auto& game : state->running_games)
            if (auto folder = zr_mc::gamefiles::instance_game_dir(instances, game.instance_id))
                inputs.in_use.busy_game_dirs.push_back(std::move(*folder));
    }
    inputs.context.data_dir = state->data_dir();
    const char* temp = std::getenv("TMPDIR");
    inputs.context.temp_dir = std::filesystem::path(temp && *temp ? temp : "/tmp");
    const auto package = context::package_facts();
    inputs.context.app_name = package.name;
    inputs.context.app_version = package.version.to_string();
    co_return inputs;
}

namespace {

constexpr const char* leftovers_log_target = "zorvanta_launcher_lib::commands::cleanup";

struct Removed {
    std::uint64_t freed = 0;
    std::uint64_t files = 0;
};

// The content cache's part of cleaning the cache: what the client no longer refers to goes.
// The bytes are what its folder shrank by; the files, its documents and media. Blocking.
Removed trim_content_cache(const std::shared_ptr<state::ContentSlot>& content, const std::filesystem::path& folder) {
    Removed removed;
    const auto before = zr_mc::gamefiles::dir_size(folder);
    if (auto trimmed = content ? content->trim_cache() : std::nullopt) {
        if (*trimmed) removed.files = (*trimmed)->docs + (*trimmed)->media;
        else ZR_WARN(leftovers_log_target, "content cache cleanup failed", {"error", trimmed->error()});
    }
    const auto after = zr_mc::gamefiles::dir_size(folder);
    if (before >= after) removed.freed = before - after;
    return removed;
}

LeftoverKindView kind_view(housekeeping::LeftoverKind kind) {
    switch (kind) {
    case housekeeping::LeftoverKind::Cache: return LeftoverKindView::Cache;
    case housekeeping::LeftoverKind::StartCache: return LeftoverKindView::StartCache;
    case housekeeping::LeftoverKind::Downloads: return LeftoverKindView::Downloads;
    case housekeeping::LeftoverKind::Logs: return LeftoverKindView::Logs;
    case housekeeping::LeftoverKind::CrashReports: return LeftoverKindView::CrashReports;
    }
    return LeftoverKindView::Cache;
}

housekeeping::LeftoverKind leftover_library_kind(LeftoverKindView kind) {
    switch (kind) {
    case LeftoverKindView::Cache: return housekeeping::LeftoverKind::Cache;
    case LeftoverKindView::StartCache: return housekeeping::LeftoverKind::StartCache;
    case LeftoverKindView::Downloads: return housekeeping::LeftoverKind::Downloads;
    case LeftoverKindView::Logs: return housekeeping::LeftoverKind::Logs;
    case LeftoverKindView::CrashReports: return housekeeping::LeftoverKind::CrashReports;
    }
    return housekeeping::LeftoverKind::Cache;
}

asio::awaitable<std::expected<std::vector<LeftoverView>, CmdError>> scan_leftovers() {
    auto app = zr_shell::App::current();
    auto state = app ? app->state<state::AppState>() : nullptr;
    if (!state) co_return std::unexpected(CmdError::unexpected_with("the application state is not ready"));
    auto gathering = leftover_inputs(state);
    auto inputs = co_await std::move(gathering);
    auto measuring = zr_rt::spawn_blocking([&inputs] {
        return housekeeping::measure_leftovers(inputs.context, housekeeping::Policy{}, inputs.in_use,
                                               std::chrono::system_clock::now());
    });
    auto totals = co_await std::move(measuring);
    std::vector<LeftoverView> views;
    for (const auto& total : totals) views.push_back(LeftoverView{kind_view(total.kind), total.bytes, total.files});
    co_return views;
}

}  // namespace

asio::awaitable<std::expected<std::vector<LeftoverView>, CmdError>> cleanup_leftovers(dispatch::CommandContext) {
    auto task = scan_leftovers();
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<CleanupResultView, CmdError>> cleanup_clean_leftovers(dispatch::CommandContext,
                                                                                    std::vector<LeftoverKindView> kinds) {
    auto app = zr_shell::App::current();
    auto state = app ? app->state<state::AppState>() : nullptr;
    if (!state) co_return std::unexpected(CmdError::unexpected_with("the application state is not ready"));
    if (auto block = cleanup_block(*state)) co_return std::unexpected(block_error(*block));
    auto data_job = data::data_jobs()->begin(data::DataJobKind::Cleanup);
    if (!data_job) co_return std::unexpected(std::move(data_job.error()));

    std::vector<housekeeping::LeftoverKind> chosen;
    for (auto kind : kinds) chosen.push_back(leftover_library_kind(kind));
    try {
        Removed content;
        if (std::ranges::find(kinds, LeftoverKindView::Cache) != kinds.end()) {
            auto trimming = zr_rt::spawn_blocking([slot = state->content, folder = state->data_dir() / "cache" / "content"] {
                return trim_content_cache(slot, folder);
            });
            content = co_await std::move(trimming);
        }
        auto gathering = leftover_inputs(state);
        auto inputs = co_await std::move(gathering);
        auto cleaning = zr_rt::spawn_blocking([&inputs, &chosen] {
            return housekeeping::clean_leftovers(inputs.context, housekeeping::Policy{}, inputs.in_use,
                                                 std::chrono::system_clock::now(), chosen);
        });
        auto removed = co_await std::move(cleaning);
        co_return CleanupResultView{content.freed + removed.bytes, content.files + removed.files};
    } catch (const std::exception& failure) {
        co_return std::unexpected(CmdError::unexpected(failure));
    }
}

}  // namespace zorvanta_launcher_lib::commands::cleanup

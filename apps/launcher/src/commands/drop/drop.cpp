// Files dragged onto the window: what they are as soon as a drag enters, and copying them into
// an instance when they are dropped. Mods wait briefly for the instance's content lock, since a
// version switch or a mod change parks and restores whole mod folders; packs are shared by all
// versions of an instance and go in at once.
#include "commands/jobs.hpp"
#include "commands/versions/switch.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.drop.hpp"
#include "state/app_state.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/gamefiles/detect.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::commands::drop {

namespace asio = boost::asio;
namespace detect = zr_mc::gamefiles::detect;
using error::CmdError;
using zr_mc::gamefiles::detect::DroppedKind;

namespace {

constexpr const char* drop_log_target = "zorvanta_launcher_lib::commands::drop";
constexpr auto mods_wait_longest = std::chrono::seconds(4);

DroppedFileView dropped_view(const detect::DroppedFile& file) {
    return DroppedFileView{file.path, file.name, file.kind};
}

// Named tasks, never temporaries inside a co_await: g++ 12 destroys those too early.
asio::awaitable<std::vector<detect::DroppedFile>> classify_on_pool(std::vector<std::string> paths) {
    auto classifying = zr_rt::spawn_blocking([paths = std::move(paths)] { return detect::classify_dropped_files(paths); });
    co_return co_await std::move(classifying);
}

}  // namespace

asio::awaitable<std::vector<DroppedFileView>> files_classify(dispatch::CommandContext, std::vector<std::string> paths) {
    auto classifying = classify_on_pool(std::move(paths));
    const auto files = co_await std::move(classifying);
    std::vector<DroppedFileView> views;
    views.reserve(files.size());
    for (const auto& file : files) views.push_back(dropped_view(file));
    co_return views;
}

asio::awaitable<std::expected<DropResultView, CmdError>> files_drop(dispatch::CommandContext, std::string instance_id,
                                                                   std::vector<std::string> paths) {
    auto app = zr_shell::App::current();
    auto state = app ? app->state<state::AppState>() : nullptr;
    if (!state) co_return std::unexpected(CmdError::unexpected_with("the application state is not ready"));
    const auto instances = state->data_dir() / "instances";
    auto loading = zr_mc::instance::store::load_instance(instances, instance_id);
    auto instance = co_await std::move(loading);
    if (!instance) co_return std::unexpected(CmdError::from_mc_error(instance.error()));
    auto game_dir = zr_mc::gamefiles::instance_game_dir(instances, instance_id);
    if (!game_dir) co_return std::unexpected(CmdError::from_mc_error(game_dir.error()));

    auto classifying = classify_on_pool(std::move(paths));
    const auto files = co_await std::move(classifying);
    DropResultView result;
    std::vector<detect::DroppedFile> copies, mods;
    for (const auto& file : files) {
        switch (file.kind) {
            case DroppedKind::Mod: mods.push_back(file); break;
            case DroppedKind::Modpack: result.modpacks.push_back(dropped_view(file)); break;
            case DroppedKind::Unknown: result.unknown.push_back(dropped_view(file)); break;
            default: copies.push_back(file); break;
        }
    }

    std::optional<InstanceLock::Guard> held;
    if (!mods.empty()) {
        auto turn_away = [&](std::vector<DroppedFileView>& into) {
            for (const auto& mod : mods) into.push_back(dropped_view(mod));
            mods.clear();
        };
        if (instance->loader.kind == zr_mc::loaders::LoaderKind::Vanilla) {
            turn_away(result.needs_loader);
        } else {
            auto lock = state->content_jobs->instance_lock(instance_id);
            auto locking = lock->lock();
            auto waiting = zr_rt::timeout(mods_wait_longest, std::move(locking));
            auto guard = co_await std::move(waiting);
            if (!guard) {
                turn_away(result.busy);
            } else {
                held = std::move(*guard);
                auto finishing = versions::finish_interrupted_switch(state, *instance);
                if (auto finished = co_await std::move(finishing); !finished) {
                    ZR_WARN(drop_log_target, "dropped mods wait for an unfinished version switch",
                            {"details", finished.error().details});
                    turn_away(result.busy);
                    held.reset();
                } else {
                    copies.insert(copies.end(), mods.begin(), mods.end());
                }
            }
        }
    }

    for (const auto& file : copies) {
        auto copying = zr_rt::spawn_blocking([dir = *game_dir, file] { return detect::copy_dropped_file(dir, file); });
        const auto copy = co_await std::move(copying);
        switch (copy.outcome) {
            case detect::CopyOutcome::Added:
                ZR_INFO(drop_log_target, "dropped file added", {"file", file.name}, {"to", copy.to.string()});
                result.added.push_back(dropped_view(file));
                break;
            case detect::CopyOutcome::Existing: result.existing.push_back(dropped_view(file)); break;
            case detect::CopyOutcome::Failed:
                ZR_WARN(drop_log_target, "dropped file not added", {"file", file.name}, {"error", copy.error});
                result.failed.push_back(dropped_view(file));
                break;
        }
    }
    co_return result;
}

}  // namespace zorvanta_launcher_lib::commands::drop

#include "commands/instances/deletion.hpp"

#include <algorithm>

#include "commands/library/trash_purge.hpp"
#include "prepare/prepare.hpp"
#include "prepare/worker.hpp"
#include "state/app_state.hpp"
#include "zr_shell/app.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/gamefiles/trash.hpp"
#include "zr_mc/instance/official.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::commands::instances {

namespace asio = boost::asio;
namespace fs = std::filesystem;
namespace store = zr_mc::instance::store;
namespace official = zr_mc::instance::official;
namespace trash = zr_mc::gamefiles::trash;
using error::CmdError;

namespace {

constexpr const char* log_target = "zorvanta_launcher_lib::commands::instances";

CmdError instance_busy(std::string details) {
    return CmdError::make("KURULUM-MESGUL",
                          error::pick("This instance is in use right now. Try again when the game or download is done.",
                                      "Kurulum şu an kullanılıyor. Oyun ya da indirme bitince tekrar dene."),
                          std::move(details));
}

CmdError not_trashed(const zr_mc::Error& failure) {
    if (failure.kind == zr_mc::ErrorKind::NotFound) return CmdError::from_mc_error(failure);
    return CmdError::make("KURULUM-SIL",
                          error::pick("Couldn't move the instance to the trash. A program may have its folder open. "
                                      "Close it and try again.",
                                      "Kurulum çöp kutusuna taşınamadı. Klasörünü açık tutan bir program olabilir. "
                                      "Onu kapatıp tekrar dene."),
                          zr_mc::to_string(failure));
}

CmdError not_restored(const zr_mc::Error& failure) {
    return CmdError::make("KURULUM-GERI",
                          error::pick("Couldn't bring the instance back. Try again.", "Kurulum geri alınamadı. Tekrar dene."),
                          zr_mc::to_string(failure));
}

bool game_running(state::AppState& state, const std::string& id) {
    std::lock_guard lock(state.running_games_mutex);
    return std::ranges::any_of(state.running_games, [&](const state::RunningGame& game) { return game.instance_id == id; });
}

// Whether the official instance is among the instances now; an unreadable folder counts as no.
asio::awaitable<bool> official_present(fs::path instances) {
    auto listing = store::list_instances(instances);
    auto listed = co_await std::move(listing);
    co_return listed && official::find_official_instance(*listed) != nullptr;
}

}  // namespace

asio::awaitable<void> forget_official_deletion(fs::path data_dir) {
    auto choice = official::read_official_choice(data_dir);
    if (!choice.removed_at) co_return;
    choice.removed_at.reset();
    auto written = co_await zr_rt::spawn_blocking([&] { return official::write_official_choice(data_dir, choice); });
    if (!written)
        ZR_WARN(log_target, "could not forget the deletion of the official instance",
                {"error", zr_mc::to_string(written.error())});
    else
        ZR_INFO(log_target, "the official instance is back");
}

std::shared_ptr<InstanceLock> official_lock() {
    static auto lock = std::make_shared<InstanceLock>();
    return lock;
}

asio::awaitable<std::expected<std::string, CmdError>> delete_instance(std::shared_ptr<state::AppState> state,
                                                                     std::string id) {
    if (game_running(*state, id)) co_return std::unexpected(instance_busy("the game of this instance is running"));
    // A background preparation of this instance stops first; the deletion goes on either way.
    if (auto app = zr_shell::App::current()) {
        auto stopping = prepare::stop_for_instance(app->state<prepare::Prepare>(), id);
        co_await std::move(stopping);
    }
    auto instance_guard = state->content_jobs->instance_lock(id)->try_lock();
    if (!instance_guard) co_return std::unexpected(instance_busy("the instance is busy"));

    const auto data_dir = state->data_dir();
    const auto instances = data_dir / "instances";
    const auto trash_dir = data_dir / "trash";
    auto official_locking = official_lock()->lock();
    auto official_guard = co_await std::move(official_locking);
    auto presence_before = official_present(instances);
    const bool official_before = co_await std::move(presence_before);

    auto loading = store::load_instance(instances, id);
    auto record = co_await std::move(loading);
    if (!record) co_return std::unexpected(not_trashed(record.error()));
    auto entry = co_await zr_rt::spawn_blocking([&]() -> std::expected<trash::TrashEntry, zr_mc::Error> {
        auto folder = zr_mc::gamefiles::child_path(instances, id);
        if (!folder) return std::unexpected(folder.error());
        return trash::move_to_trash(trash_dir, *folder, trash::TrashKind::Instance, id, record->name);
    });
    if (!entry) co_return std::unexpected(not_trashed(entry.error()));
    ZR_INFO(log_target, "instance moved to the launcher trash", {"instance", id}, {"trash", entry->id});

    // Once the player deleted the official instance, it is not made again by itself.
    bool official_after = false;
    if (official_before) {
        auto presence_after = official_present(instances);
        official_after = co_await std::move(presence_after);
    }
    if (official_before && !official_after) {
        auto choice = official::read_official_choice(data_dir);
        if (!choice.removed_at) {
            choice.removed_at = zr_mc::instance::now();
            auto written = co_await zr_rt::spawn_blocking([&] { return official::write_official_choice(data_dir, choice); });
            if (!written)
                ZR_WARN(log_target, "could not remember the deletion of the official instance",
                        {"error", zr_mc::to_string(written.error())});
            else
                ZR_INFO(log_target, "the official instance was deleted; it is not made again by itself");
        }
    }
    official_guard = InstanceLock::Guard{};
    library::spawn_trash_purge(co_await asio::this_coro::executor, trash_dir);
    co_return entry->id;
}

asio::awaitable<std::expected<zr_mc::instance::Instance, CmdError>> restore_instance(
    std::shared_ptr<state::AppState> state, std::string trash_id) {
    const auto data_dir = state->data_dir();
    const auto instances = data_dir / "instances";
    const auto trash_dir = data_dir / "trash";

    auto entry = co_await zr_rt::spawn_blocking([&] { return trash::find_trash_entry(trash_dir, trash_id); });
    if (!entry) co_return std::unexpected(not_restored(entry.error()));
    if (entry->kind != trash::TrashKind::Instance)
        co_return std::unexpected(not_restored(zr_mc::Error::invalid_data("trash item " + trash_id + " is not an instance")));

    auto wanted = zr_mc::check_component(entry->instance_id) ? entry->instance_id
                                                              : zr_mc::gamefiles::unique_instance_id(entry->name);
    auto making = store::make_instance_dir(instances, wanted);
    auto id = co_await std::move(making);
    if (!id) co_return std::unexpected(not_restored(id.error()));
    auto moved = co_await zr_rt::spawn_blocking([&]() -> std::expected<void, zr_mc::Error> {
        auto target = zr_mc::gamefiles::child_path(instances, *id);
        if (!target) return std::unexpected(target.error());
        auto result = trash::move_from_trash(trash_dir, trash_id, *target);
        if (!result) {
            std::error_code ignored;
            fs::remove(*target, ignored);  // only ever the empty folder made above
        }
        return result;
    });
    if (!moved) co_return std::unexpected(not_restored(moved.error()));

    auto loading = store::load_instance(instances, *id);
    auto record = co_await std::move(loading);
    if (!record) co_return std::unexpected(not_restored(record.error()));
    record->id = *id;
    auto listing = store::list_instances(instances);
    auto listed = co_await std::move(listing);
    if (!listed) co_return std::unexpected(not_restored(listed.error()));
    std::vector<std::string> names;
    for (const auto& other : *listed)
        if (other.id != *id) names.push_back(other.name);
    record->name = zr_mc::gamefiles::restore_target(record->name, names);
    auto saving = store::save_instance(instances, *record);
    if (auto saved = co_await std::move(saving); !saved)
        co_return std::unexpected(not_restored(saved.error()));
    ZR_INFO(log_target, "instance restored from the launcher trash", {"instance", *id});

    {
        auto official_locking = official_lock()->lock();
        auto official_guard = co_await std::move(official_locking);
        auto presence = official_present(instances);
        if (co_await std::move(presence)) {
            auto forgetting = forget_official_deletion(data_dir);
            co_await std::move(forgetting);
        }
    }
    co_return std::move(*record);
}

}  // namespace zorvanta_launcher_lib::commands::instances

#include "commands/cleanup/round.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <fstream>
#include <iterator>
#include <mutex>

#include "commands/cleanup/record.hpp"
#include "commands/versions/switch.hpp"
#include "state/app_state.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/gamefiles/trash.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::commands::cleanup {

namespace fs = std::filesystem;
namespace hk = zr_data::housekeeping;
namespace asio = boost::asio;

namespace {

constexpr const char* round_log_target = "zorvanta_launcher_lib::commands::cleanup";

std::mutex auto_round_mutex;
RoundToken AUTO_ROUND;

void add_instance_use(GameFileUse& use, const zr_mc::instance::Instance& instance) {
    zr_mc::shared_files::InstanceUse one;
    one.version = instance.mc_version;
    one.loader = instance.loader.kind;
    if (instance.loader.version && instance.loader.version->find_first_not_of(" \t") != std::string::npos)
        one.loader_version = instance.loader.version;
    use.uses.push_back(std::move(one));
    if (const auto* custom = std::get_if<zr_mc::instance::JavaSetting::Custom>(&instance.java.value))
        use.java_paths.push_back(custom->path);
}

// A half-done version switch names versions the game folder may go back to; its journal is
// not read here, so the game files wait until the switch is settled.
bool switch_under_way(const fs::path& game_dir) {
    std::error_code error;
    return fs::exists(fs::symlink_status(versions::switch_journal_path(game_dir), error));
}

std::size_t count_instance_folders(const fs::path& instances) {
    std::size_t count = 0;
    std::error_code error;
    for (fs::directory_iterator it(instances, error), end; !error && it != end; it.increment(error)) {
        std::error_code status_error;
        if (it->is_directory(status_error) && fs::exists(it->path() / "instance.json", status_error)) ++count;
    }
    return count;
}

std::string unreadable(const char* thing) { return std::string(thing) + " could not be read; the game files wait"; }

}  // namespace

std::optional<CleanupBlock> cleanup_block(state::AppState& state) {
    std::lock_guard preparing(state.preparing_launch_mutex);
    std::lock_guard running(state.running_games_mutex);
    if (!state.running_games.empty()) return CleanupBlock::GameRunning;
    if (state.preparing_launch) return CleanupBlock::Preparing;
    return std::nullopt;
}

void stop_running_round() {
    std::lock_guard hold(auto_round_mutex);
    if (AUTO_ROUND) AUTO_ROUND->store(true);
}

bool round_due(std::int64_t last_round_ms, std::int64_t now_ms) {
    if (now_ms < last_round_ms) return true;
    std::int64_t since = 0;
    if (__builtin_sub_overflow(now_ms, last_round_ms, &since)) return true;
    return since >= round_interval.count();
}

std::expected<GameFileUse, std::string> gather_game_file_use(const fs::path& data_dir) {
    GameFileUse use;
    const auto instances_dir = data_dir / "instances";
    auto instances = zr_mc::instance::store::list_instances_blocking(instances_dir);
    if (!instances) return std::unexpected(zr_mc::to_string(instances.error()));
    if (count_instance_folders(instances_dir) != instances->size()) return std::unexpected(unreadable("an instance"));
    for (const auto& instance : *instances) {
        auto game_dir = zr_mc::gamefiles::instance_game_dir(instances_dir, instance.id);
        if (!game_dir) return std::unexpected(zr_mc::to_string(game_dir.error()));
        if (switch_under_way(*game_dir)) return std::unexpected(unreadable("a version set"));
        add_instance_use(use, instance);
    }

    const auto trash = data_dir / "trash";
    std::error_code error;
    fs::directory_iterator listing(trash, error);
    if (error) {
        if (error != std::errc::no_such_file_or_directory)
            return std::unexpected(zr_mc::to_string(zr_mc::Error::io(trash, error)));
        return use;  // no trash yet
    }
    for (fs::directory_iterator end; !error && listing != end; listing.increment(error)) {
        auto entry = zr_mc::gamefiles::trash::read_trash_entry(listing->path());
        if (!entry) continue;
        if (entry->kind == zr_mc::gamefiles::trash::TrashKind::VersionSet) return std::unexpected(unreadable("a trashed version set"));
        if (entry->kind != zr_mc::gamefiles::trash::TrashKind::Instance) continue;
        // A deleted instance keeps its game files while it can still be put back.
        auto item = entry->item_path(trash);
        auto text = [&]() -> std::optional<std::string> {
            std::ifstream file(item / "instance.json", std::ios::binary);
            if (!file) return std::nullopt;
            return std::string(std::istreambuf_iterator<char>(file), {});
        }();
        if (!text) return std::unexpected(unreadable("a deleted instance"));
        auto record = zr_mc::instance::read_instance(*text);
        if (!record) return std::unexpected(unreadable("a deleted instance"));
        if (switch_under_way(item / "minecraft")) return std::unexpected(unreadable("a deleted instance's set"));
        add_instance_use(use, *record);
    }
    if (error) return std::unexpected(zr_mc::to_string(zr_mc::Error::io(trash, error)));
    return use;
}

void remove_unused_game_files_step(const fs::path& data_dir, const GameFileUse& use,
                                   std::chrono::system_clock::time_point now, const RoundToken& token) {
    auto record = hk::load_cleanup_state(data_dir);
    if (!record || !record->auto_cleanup || (token && token->load())) return;
    hk::UnusedGameFilesInput input;
    input.data_dir = data_dir;
    input.instances = use.uses;
    input.kept_folders = use.java_paths;
    input.now = now;
    input.stopped = [token] { return token && token->load(); };
    auto removed = hk::remove_unused_game_files(input, *record);
    if (!removed && !removed.error().is_cancelled())
        ZR_WARN(round_log_target, "the game file cleanup did not run", {"error", zr_mc::to_string(removed.error())});
    if (auto kept = store_unused(data_dir, *record); !kept)
        ZR_WARN(round_log_target, "could not keep the cleanup record", {"error", zr_mc::to_string(kept.error())});
}

asio::awaitable<void> auto_round(std::shared_ptr<state::AppState> state) {
    if (!state) co_return;
    const auto data_dir = state->data_dir();
    auto record = co_await read_cleanup_state(data_dir);
    const auto started = std::chrono::system_clock::now();
    const auto started_ms = now_ms();
    if (!round_due(record.last_round_ms, started_ms)) co_return;

    auto token = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard hold(auto_round_mutex);
        AUTO_ROUND = token;
    }
    auto release = [&] {
        std::lock_guard hold(auto_round_mutex);
        if (AUTO_ROUND == token) AUTO_ROUND.reset();
    };
    // A running game or a launch being prepared holds the round back until the next attempt.
    if (cleanup_block(*state)) {
        release();
        co_return;
    }

    try {
        co_await zr_rt::spawn_blocking([&] {
            auto use = gather_game_file_use(data_dir);
            if (!use) {
                ZR_INFO(round_log_target, "the game files wait for a later round", {"error", use.error()});
                return;
            }
            remove_unused_game_files_step(data_dir, *use, started, token);
        });
    } catch (const std::exception& failure) {
        ZR_WARN(round_log_target, "the cleanup round did not run", {"error", failure.what()});
    }
    release();
    try {
        auto stored = co_await zr_rt::spawn_blocking([&] { return store_round_time(data_dir, started_ms); });
        if (!stored) ZR_WARN(round_log_target, "could not keep the cleanup record", {"error", zr_mc::to_string(stored.error())});
    } catch (const std::exception&) {
    }
}

asio::awaitable<void> run_rounds(std::weak_ptr<state::AppState> weak) {
    auto executor = co_await asio::this_coro::executor;
    asio::steady_timer timer(executor);
    timer.expires_after(std::chrono::seconds{90});
    co_await timer.async_wait(asio::use_awaitable);
    for (;;) {
        auto state = weak.lock();
        if (!state) co_return;
        co_await auto_round(std::move(state));
        timer.expires_after(std::chrono::hours{24});
        co_await timer.async_wait(asio::use_awaitable);
    }
}

}  // namespace zorvanta_launcher_lib::commands::cleanup

#include "commands/cleanup/round.hpp"

#include <boost/asio/this_coro.hpp>

#include <fstream>
#include <iterator>
#include <mutex>

#include "commands/cleanup/record.hpp"
#include "commands/cleanup/trash_summary.hpp"
#include "commands/data/jobs.hpp"
#include "state/app_state.hpp"
#include "telemetry/ledger.hpp"
#include "zr_data/files.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/gamefiles/trash.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/instance/version_switch.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::commands::cleanup {

namespace fs = std::filesystem;
namespace hk = zr_data::housekeeping;
namespace asio = boost::asio;

namespace {

constexpr const char* round_log_target = "zorvanta_launcher_lib::commands::cleanup";

std::mutex auto_round_mutex;
RoundToken AUTO_ROUND;
std::atomic<bool> AUTO_ROUND_PENDING{false};
std::atomic<bool> AUTO_RESTART_SCHEDULED{false};

void clear_round_token(const RoundToken& token) {
    std::lock_guard hold(auto_round_mutex);
    if (AUTO_ROUND == token) AUTO_ROUND.reset();
}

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

// A set named by its game version keeps that version (its loader profile may go; a switch
// back installs it again).
bool add_version_use(GameFileUse& use, const std::string& version) {
    if (!zr_mc::check_component(version)) return false;
    zr_mc::shared_files::InstanceUse one;
    one.version = version;
    use.uses.push_back(std::move(one));
    return true;
}

// A version switch under way keeps both of its versions: the game folder may end on either.
// False when its journal cannot be read; it is only read, never set aside, here.
bool add_switch_use(GameFileUse& use, const fs::path& game_dir) {
    auto journal = zr_mc::instance::version_switch::peek_journal(game_dir);
    if (!journal) return false;
    if (!*journal) return true;
    for (const auto* version : {&(*journal)->from, &(*journal)->to}) {
        if (version->find_first_not_of(" \t\r\n") == std::string::npos) continue;
        if (!add_version_use(use, *version)) return false;
    }
    return true;
}

// The instance's parked version sets, one folder per game version; false when they cannot be
// listed.
bool add_parked_sets(GameFileUse& use, const fs::path& game_dir) {
    const auto parked = game_dir / ".zorvanta" / "versions";
    std::error_code error;
    fs::directory_iterator listing(parked, error);
    if (error) return error == std::errc::no_such_file_or_directory;
    for (fs::directory_iterator end; listing != end; listing.increment(error)) {
        if (error) return false;
        std::error_code status_error;
        if (listing->is_directory(status_error) && !add_version_use(use, listing->path().filename().string())) return false;
    }
    return !error;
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
    {
        std::lock_guard running(state.running_games_mutex);
        if (!state.running_games.empty()) return CleanupBlock::GameRunning;
    }
    {
        std::lock_guard preparing(state.preparing_launch_mutex);
        if (state.preparing_launch) return CleanupBlock::Preparing;
    }
    if (state.content_jobs && state.content_jobs->busy()) return CleanupBlock::Busy;
    if (state.library_jobs && state.library_jobs->busy()) return CleanupBlock::Busy;
    if (state.java && state.java->job_running()) return CleanupBlock::Busy;
    if (data::data_jobs()->is_busy()) return CleanupBlock::DataJob;
    return std::nullopt;
}

error::CmdError block_error(CleanupBlock reason) {
    switch (reason) {
    case CleanupBlock::GameRunning:
        return error::CmdError::make("TEMIZLIK-OYUN",
                                     error::pick("You can't clean up while the game is open. Close the game first.",
                                                 "Oyun açıkken temizlik yapılamaz. Önce oyunu kapat."),
                                     "GameRunning");
    case CleanupBlock::Preparing:
        return error::CmdError::make("TEMIZLIK-HAZIRLIK",
                                     error::pick("You can't clean up while a game is getting ready. Wait for it to finish.",
                                                 "Oyun hazırlanırken temizlik yapılamaz. Bitmesini bekle."),
                                     "Preparing");
    case CleanupBlock::Busy:
        return error::CmdError::make("TEMIZLIK-ISLEM",
                                     error::pick("An install or backup is running in the background. Try again when it's done.",
                                                 "Arka planda bir kurulum ya da yedekleme sürüyor. Bitince tekrar dene."),
                                     "Busy");
    case CleanupBlock::DataJob:
        break;
    }
    return error::CmdError::make("TEMIZLIK-VERI",
                                 error::pick("Something else is working in the data folder. Try again when it's done.",
                                             "Veri klasöründe başka bir işlem sürüyor. Bitince tekrar dene."),
                                 "DataJob");
}

void stop_running_round() {
    std::lock_guard hold(auto_round_mutex);
    if (AUTO_ROUND) AUTO_ROUND->store(true);
}

RoundTimes& round_times() {
    static RoundTimes times;
    return times;
}

bool round_owed() { return AUTO_ROUND_PENDING.load(); }
bool owed_round_scheduled() { return AUTO_RESTART_SCHEDULED.load(); }

void steer_round(const std::shared_ptr<state::AppState>& state, std::optional<asio::any_io_executor> executor) {
    if (!state) return;
    const auto block = cleanup_block(*state);
    // The round holds the data-job lock itself: that block never stops it.
    if (block == CleanupBlock::DataJob) return;
    if (block) {
        std::lock_guard hold(auto_round_mutex);
        if (AUTO_ROUND) {
            AUTO_ROUND->store(true);
            AUTO_ROUND_PENDING = true;
        }
        return;
    }
    if (!AUTO_ROUND_PENDING.load() || AUTO_RESTART_SCHEDULED.exchange(true)) return;
    if (!executor) {
        AUTO_RESTART_SCHEDULED = false;
        return;
    }
    zr_rt::spawn(*executor, delayed_round(state), "owed cleanup round");
}

void emit_status_changed() noexcept {
    try {
        auto app = zr_shell::App::current();
        if (!app) return;
        app->emit("cleanup-status-changed", "null");
        auto state = app->state<state::AppState>();
        if (!state) return;
        auto runtime = zr_rt::current();
        steer_round(state, runtime ? std::optional<asio::any_io_executor>(runtime->executor()) : std::nullopt);
    } catch (const std::exception& failure) {
        ZR_DEBUG(round_log_target, "the cleanup status could not be told", {"error", failure.what()});
    }
}

asio::awaitable<void> round_watchdog(RoundToken token, std::chrono::milliseconds after) {
    co_await zr_rt::sleep_for(after);
    if (token) token->store(true);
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
        add_instance_use(use, instance);
        if (!add_switch_use(use, *game_dir) || !add_parked_sets(use, *game_dir))
            return std::unexpected(unreadable("a version set"));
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
        if (entry->kind == zr_mc::gamefiles::trash::TrashKind::VersionSet) {
            // A trashed set keeps its game version while it can still be put back.
            if (!add_version_use(use, entry->name)) return std::unexpected(unreadable("a trashed version set"));
            continue;
        }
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
        add_instance_use(use, *record);
        if (!add_switch_use(use, item / "minecraft") || !add_parked_sets(use, item / "minecraft"))
            return std::unexpected(unreadable("a deleted instance's set"));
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

hk::TidyReport tidy_and_remove(const hk::ScanContext& context, const hk::InUse& in_use, const std::optional<GameFileUse>& use,
                               std::chrono::system_clock::time_point now, const RoundToken& token) {
    const auto started = std::chrono::system_clock::now();
    auto disk = zr_data::total_space(context.data_dir);
    const auto cap = trash_size_cap(disk ? std::optional<std::uint64_t>(*disk) : std::nullopt);
    const bool clear = !(token && token->load());
    auto report = hk::tidy_trash(context, hk::Policy{}, in_use, started, cap, clear ? hk::ScanScope::Full : hk::ScanScope::Light);
    if (use) remove_unused_game_files_step(context.data_dir, *use, now, token);
    return report;
}

asio::awaitable<void> auto_round(std::shared_ptr<state::AppState> state) {
    if (!state) co_return;
    const auto data_dir = state->data_dir();
    auto record = co_await read_cleanup_state(data_dir);
    const auto started = std::chrono::system_clock::now();
    if (!round_due(record.last_round_ms, now_ms())) {
        AUTO_ROUND_PENDING = false;
        co_return;
    }

    AUTO_ROUND_PENDING = false;
    auto token = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard hold(auto_round_mutex);
        AUTO_ROUND = token;
    }
    // A running game, a launch being prepared, a job, or another data job: the round is owed
    // and runs once nothing blocks any more.
    if (cleanup_block(*state)) {
        clear_round_token(token);
        AUTO_ROUND_PENDING = true;
        co_return;
    }
    auto guard = data::data_jobs()->begin(data::DataJobKind::Cleanup);
    if (!guard) {
        clear_round_token(token);
        AUTO_ROUND_PENDING = true;
        co_return;
    }
    auto executor = co_await asio::this_coro::executor;
    auto watchdog = zr_rt::spawn(executor, round_watchdog(token, round_times().watchdog), "cleanup round watchdog");

    auto gathering = leftover_inputs(state);
    auto inputs = co_await std::move(gathering);
    std::optional<GameFileUse> use;
    if (record.auto_cleanup) {
        try {
            auto gathered = co_await zr_rt::spawn_blocking([&] { return gather_game_file_use(data_dir); });
            if (gathered) use = std::move(*gathered);
            else ZR_INFO(round_log_target, "the game files wait for a later round", {"error", gathered.error()});
        } catch (const std::exception& failure) {
            ZR_INFO(round_log_target, "the game files wait for a later round", {"error", failure.what()});
        }
    }

    std::optional<hk::TidyReport> tidied;
    try {
        tidied = co_await zr_rt::spawn_blocking([&] { return tidy_and_remove(inputs.context, inputs.in_use, use, started, token); });
    } catch (const std::exception& failure) {
        ZR_WARN(round_log_target, "the cleanup round did not run", {"error", failure.what()});
    }
    watchdog.cancel();
    clear_round_token(token);
    const bool stopped_by_block = AUTO_ROUND_PENDING.load();
    if (tidied && (tidied->trash_removed > 0 || tidied->files > 0))
        ZR_INFO(round_log_target, "tidied the data folder", {"trash_items", tidied->trash_removed},
                {"trash_bytes", tidied->trash_freed}, {"junk_files", tidied->files}, {"junk_bytes", tidied->freed});

    // A round a block stopped keeps no time, so that the owed round is not held back.
    if (!stopped_by_block) {
        try {
            const auto ended = now_ms();
            auto stored = co_await zr_rt::spawn_blocking([&] { return store_round_time(data_dir, ended); });
            if (!stored) ZR_WARN(round_log_target, "could not keep the cleanup record", {"error", zr_mc::to_string(stored.error())});
        } catch (const std::exception&) {
        }
    }

    try {
        auto counts = co_await zr_rt::spawn_blocking([&] { return tidy_skin_history_job(state); });
        if (counts && (counts->histories_removed > 0 || counts->files_removed > 0))
            ZR_INFO(round_log_target, "tidied the skin history", {"histories", counts->histories_removed},
                    {"files", counts->files_removed}, {"bytes", counts->bytes_freed});
    } catch (const std::exception& failure) {
        ZR_WARN(round_log_target, "the skin history tidy-up did not run", {"error", failure.what()});
    }
    // Dropping the guard frees the lock and tells the status, which may schedule the owed round.
}

asio::awaitable<void> delayed_round(std::weak_ptr<state::AppState> weak) {
    co_await zr_rt::sleep_for(round_times().owed);
    AUTO_RESTART_SCHEDULED = false;
    if (auto state = weak.lock()) co_await auto_round(std::move(state));
}

asio::awaitable<void> daily_loop(std::weak_ptr<state::AppState> weak) {
    co_await zr_rt::sleep_for(round_times().first);
    for (;;) {
        auto state = weak.lock();
        if (!state) co_return;
        // The usage report goes its own way, whatever the round does.
        telemetry::send_if_due(telemetry::ledger(), co_await asio::this_coro::executor);
        co_await auto_round(std::move(state));
        co_await zr_rt::sleep_for(round_times().every);
    }
}

}  // namespace zorvanta_launcher_lib::commands::cleanup

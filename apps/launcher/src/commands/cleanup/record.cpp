#include "commands/cleanup/record.hpp"

#include <chrono>
#include <functional>

#include "state/app_state.hpp"
#include "zr_auth/manager.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/java/runtime.hpp"
#include "zr_mc/paths.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::commands::cleanup {

namespace fs = std::filesystem;
namespace hk = zr_data::housekeeping;

std::mutex RECORD_LOCK;

namespace {

constexpr const char* record_log_target = "zorvanta_launcher_lib::commands::cleanup";

// One read-change-write of the record under the lock.
std::expected<void, zr_mc::Error> change_record(const fs::path& data_dir,
                                                const std::function<void(hk::CleanupState&)>& change) {
    std::lock_guard hold(RECORD_LOCK);
    const auto path = data_dir / hk::cleanup_state_file_name;
    auto record = hk::load_cleanup_state(data_dir);
    if (!record) return std::unexpected(zr_mc::Error::io(path, record.error()));
    change(*record);
    return zr_mc::paths::write_file_synced(path, record->serialize());
}

}  // namespace

std::int64_t now_ms() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    return seconds.count() * 1000 + std::chrono::duration_cast<std::chrono::milliseconds>(since - seconds).count();
}

std::expected<bool, zr_mc::Error> store_auto_setting(const fs::path& data_dir, bool on) {
    auto stored = change_record(data_dir, [on](hk::CleanupState& record) { record.auto_cleanup = on; });
    if (!stored) return std::unexpected(stored.error());
    return on;
}

std::expected<void, zr_mc::Error> store_round_time(const fs::path& data_dir, std::int64_t round_ms) {
    return change_record(data_dir, [round_ms](hk::CleanupState& record) { record.last_round_ms = round_ms; });
}

std::expected<void, zr_mc::Error> store_unused(const fs::path& data_dir, const hk::CleanupState& round) {
    return change_record(data_dir, [&round](hk::CleanupState& record) { hk::take_unused(record, round); });
}

void mark_game_files_used_now(const fs::path& runtimes_parent, const fs::path& java, const fs::path& data_dir,
                              const std::string& version) {
    std::optional<std::string> component;
    if (auto managed = zr_mc::java::runtime::is_managed_runtime_path(runtimes_parent, java)) component = managed->first;
    auto marked = change_record(data_dir, [&](hk::CleanupState& record) { hk::mark_used(record, version, component, now_ms()); });
    if (!marked)
        ZR_DEBUG(record_log_target, "could not mark the game files as used", {"error", zr_mc::to_string(marked.error())});
}

void mark_game_files_used(fs::path runtimes_parent, fs::path java, fs::path data_dir, std::string version) {
    auto runtime = zr_rt::current();
    if (!runtime) return;
    auto job = [](fs::path parent, fs::path java_path, fs::path data, std::string id) -> boost::asio::awaitable<void> {
        co_await zr_rt::spawn_blocking([&] { mark_game_files_used_now(parent, java_path, data, id); });
    };
    zr_rt::spawn(runtime->executor(), job(std::move(runtimes_parent), std::move(java), std::move(data_dir), std::move(version)),
                 "mark game files used");
}

std::optional<zr_auth::history::CleanCounts> tidy_skin_history_job(const std::shared_ptr<state::AppState>& state) {
    if (!state || !state->auth()) return std::nullopt;
    return state->auth()->tidy_skin_history();
}

boost::asio::awaitable<hk::CleanupState> read_cleanup_state(fs::path data_dir) {
    try {
        auto record = co_await zr_rt::spawn_blocking([&] { return hk::load_cleanup_state(data_dir); });
        if (!record) co_return hk::broken_cleanup_state();
        co_return std::move(*record);
    } catch (const std::exception&) {
        co_return hk::CleanupState{};
    }
}

}  // namespace zorvanta_launcher_lib::commands::cleanup

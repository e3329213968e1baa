// The cleanup record's jobs (`cleanup-state.json`): each a read-change-write under the one
// process-wide record lock, run on the blocking pool.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "zr_auth/history.hpp"
#include "zr_data/housekeeping/cleanup_state.hpp"
#include "zr_mc/error.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::cleanup {

// Held from before each read of the record until after its write; taken on blocking threads only.
extern std::mutex RECORD_LOCK;

// Milliseconds since the Unix epoch by the system clock.
std::int64_t now_ms();

// Stores the player's switch and answers it. Blocking.
std::expected<bool, zr_mc::Error> store_auto_setting(const std::filesystem::path& data_dir, bool on);
// Stores when the automatic round ran. Blocking.
std::expected<void, zr_mc::Error> store_round_time(const std::filesystem::path& data_dir, std::int64_t round_ms);
// Replaces the record's `unused` by a round's, keeping what is on disk now for the rest. Blocking.
std::expected<void, zr_mc::Error> store_unused(const std::filesystem::path& data_dir,
                                               const zr_data::housekeeping::CleanupState& round);

// Marks a launch's game version and, when the Java lies in the launcher's own runtimes folder
// below `runtimes_parent`, its runtime as used. Failures are logged at debug level. Blocking.
void mark_game_files_used_now(const std::filesystem::path& runtimes_parent, const std::filesystem::path& java,
                              const std::filesystem::path& data_dir, const std::string& version);
// Starts the marking on the blocking pool without waiting for it.
void mark_game_files_used(std::filesystem::path runtimes_parent, std::filesystem::path java,
                          std::filesystem::path data_dir, std::string version);

// The automatic round's skin-history job: tidies the history of the saved accounts; none when
// the launcher keeps no skin history. Blocking.
std::optional<zr_auth::history::CleanCounts> tidy_skin_history_job(const std::shared_ptr<state::AppState>& state);

// The record for a decision, read without the lock on the blocking pool: a reading error
// reads as automatic cleanup off, a failed job as the default record.
boost::asio::awaitable<zr_data::housekeeping::CleanupState> read_cleanup_state(std::filesystem::path data_dir);

}  // namespace zorvanta_launcher_lib::commands::cleanup

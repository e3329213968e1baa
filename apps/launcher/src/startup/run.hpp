// The launcher from the process entry to the event loop, in its fixed order.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zr_shell {
class App;
struct StoredAssetTable;
}  // namespace zr_shell

namespace zorvanta_launcher_lib {

// The process start instant (monotonic), taken first of all by `run`.
std::chrono::steady_clock::time_point process_start();

// Builds the runtime, identity, data folder, pending reset, logging, language and shell,
// then runs the event loop. Never returns.
[[noreturn]] void run(std::vector<std::string> arguments);

// The setup step, run once when the event loop starts; an error ends the start.
std::optional<std::string> setup(zr_shell::App& app);

namespace page {
// The stored page built into the launcher; null when the build carries none.
const zr_shell::StoredAssetTable* stored_asset_table();
}  // namespace page

// The running version's text (the package version of the application context).
std::string version_text();
void set_version_text(std::string version);

}  // namespace zorvanta_launcher_lib

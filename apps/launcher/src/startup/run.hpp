// The launcher from the process entry to the event loop, in its fixed order.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zr_shell {
class App;
struct AppSetup;
}  // namespace zr_shell

namespace zorvanta_launcher_lib {

// The process start instant (monotonic), taken first of all by `run`.
std::chrono::steady_clock::time_point process_start();

// Builds the runtime, identity, data folder, pending reset, logging, language and shell,
// then runs the event loop. Never returns.
[[noreturn]] void run(std::vector<std::string> arguments);

// The setup step, run once when the event loop starts; an error ends the start.
std::optional<std::string> setup(zr_shell::App& app);

// The generated application context: identity, windows, page assets. The generated code
// provides it; without it a context with the main window and no stored page stands in.
zr_shell::AppSetup generated_context();

// The typed events the page can receive, by name.
std::vector<std::string> register_events();

// The running version's text.
std::string version_text();

}  // namespace zorvanta_launcher_lib

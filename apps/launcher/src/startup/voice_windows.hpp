// The voice and share windows: two more windows of the launcher's own page, opened while it
// runs. Window creation waits for the main thread, so the openers are called from the
// runtime's blocking pool, never from the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zr_shell {
class App;
class Window;
struct WindowSpec;
struct PageResponse;
}  // namespace zr_shell

namespace zorvanta_launcher_lib::voice {

enum class VoiceWindowMode { Open, Reopen };

// True while an opener closes the old voice window to replace it: that close is not the
// player leaving. The voice window's destroy handler reads and clears it.
std::atomic<bool>& voice_window_replacing();

// Whether the URL's origin is the launcher's own page origin (no port, no user part).
bool is_launcher_origin(std::string_view url);
// Whether `url` shows exactly `page` of the launcher's own page origin; leading slashes, a
// query and a fragment do not count.
bool own_page(std::string_view url, std::string_view page);

// The navigation guards of the two windows: each stays on its own page.
bool voice_window_guard(std::string_view url);
bool share_window_guard(std::string_view url);

// Builds a window of the launcher's page (from the blocking pool) with its navigation guard,
// and the given hook on the page's responses; the build's error text, empty on success.
std::string open_on_own_page(zr_shell::App& app, const zr_shell::WindowSpec& spec, bool (*guard)(std::string_view),
                             std::function<void(zr_shell::PageResponse&)> response_hook = {});

// Opens the hidden voice window ("voice", voice.html); Open keeps one that exists, Reopen
// replaces it. On failure logs a warning and calls `not_opened` (the voice machine's notice).
void open_voice_window(zr_shell::App& app, VoiceWindowMode mode, const std::function<void()>& not_opened = {});

// Builds the voice window and a hidden share window when they are missing (from the blocking
// pool). A window that cannot be built is logged and left out.
void build_hidden_windows(zr_shell::App& app);

}  // namespace zorvanta_launcher_lib::voice

namespace zorvanta_launcher_lib::voice::share {
// Shows the share window ("share", share.html) titled in the UI language, above other
// windows when the player chose so (the voice service's preference, off without one); a
// hidden one comes forward, a missing one is built.
void open_share_window(zr_shell::App& app);
// Hides the share window, keeping it (and its page) for the next opening.
void hide_share_window(zr_shell::App& app);
}  // namespace zorvanta_launcher_lib::voice::share

namespace zorvanta_launcher_lib::voice::window {
// The window labelled "share", if any (any thread).
std::shared_ptr<zr_shell::Window> share_window(zr_shell::App& app);

// The voice page compiles its noise filter to WebAssembly, which the stored pages' policy
// does not allow: the policy's script-src (or, lacking one, a script-src made from
// default-src) loses 'none' and any 'wasm-unsafe-eval' and ends with 'wasm-unsafe-eval'.
// Directives are trimmed, empty ones dropped, and joined with "; ".
std::string allow_wasm_in_policy(std::string_view policy);

// The voice window's response hook: rewrites a policy header of plain visible text, and
// leaves the response as it is when the header is missing or the result would not be a
// valid header value.
void allow_wasm(zr_shell::PageResponse& response);
}  // namespace zorvanta_launcher_lib::voice::window

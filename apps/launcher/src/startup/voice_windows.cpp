#include "startup/voice_windows.hpp"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "state/app_state.hpp"
#include "zr_lang/lang.hpp"
#include "zr_log/log.hpp"
#include "zr_shell/app.hpp"
#include "zr_shell/window.hpp"

namespace zorvanta_launcher_lib::voice {
namespace {

std::shared_ptr<zr_shell::Window> find_window(zr_shell::App& app, std::string_view label) {
    std::shared_ptr<zr_shell::Window> found;
    app.run_on_main_and_wait([&] { found = app.window(label); });
    return found;
}

}  // namespace

// Builds the window and keeps it to its page; the build's error text, empty on success.
std::string open_on_own_page(zr_shell::App& app, const zr_shell::WindowSpec& spec, bool (*guard)(std::string_view),
                             std::function<void(zr_shell::PageResponse&)> response_hook) {
    std::string error;
    auto window = app.create_window_and_wait(spec, &error);
    if (!window) return error.empty() ? std::string("the window could not be built") : error;
    app.run_on_main_and_wait([&] {
        window->set_navigation_guard(guard);
        if (response_hook) window->set_response_hook(std::move(response_hook));
    });
    return {};
}

std::atomic<bool>& voice_window_replacing() {
    static std::atomic<bool> replacing{false};
    return replacing;
}

bool is_launcher_origin(std::string_view url) {
    if (!url.starts_with(zr_shell::kPageOrigin)) return false;
    const auto rest = url.substr(zr_shell::kPageOrigin.size());
    // zr://localhost.example/ and zr://localhost:8080/ are other origins.
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool own_page(std::string_view url, std::string_view page) {
    if (!is_launcher_origin(url)) return false;
    auto path = url.substr(zr_shell::kPageOrigin.size());
    path = path.substr(0, path.find_first_of("?#"));
    while (path.starts_with('/')) path.remove_prefix(1);
    return path == page;
}

bool voice_window_guard(std::string_view url) { return own_page(url, "voice.html"); }
bool share_window_guard(std::string_view url) { return own_page(url, "share.html"); }

void open_voice_window(zr_shell::App& app, VoiceWindowMode mode, const std::function<void()>& not_opened) {
    if (auto existing = find_window(app, "voice")) {
        if (mode == VoiceWindowMode::Open) return;
        voice_window_replacing() = true;
        app.run_on_main_and_wait([&] { existing->destroy(); });
        for (int attempt = 0; attempt < 40 && find_window(app, "voice"); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    zr_shell::WindowSpec spec;
    spec.label = "voice";
    spec.url = "voice.html";
    spec.title = "Zorvanta Launcher";
    spec.width = 320;
    spec.height = 240;
    // The page only carries the call's audio: never shown, never focused, not in the taskbar.
    spec.visible = false;
    spec.decorations = false;
    spec.focus = false;
    spec.focusable = false;
    spec.skip_taskbar = true;
    if (auto error = open_on_own_page(app, spec, voice_window_guard, window::allow_wasm); !error.empty()) {
        ZR_WARN("zorvanta_launcher_lib::voice", "voice: the voice window did not open", {"error", error});
        if (not_opened) not_opened();
    }
}

}  // namespace zorvanta_launcher_lib::voice

namespace zorvanta_launcher_lib::voice::share {

namespace {

bool share_on_top_chosen(zr_shell::App& app) {
    const auto state = app.state<state::AppState>();
    return state && state->voice && state->voice->share_on_top();
}

std::string share_title() { return std::string(zr_lang::text("Yayın", "Stream")); }

// Builds the share window, shown or kept hidden until the player opens it.
void build_share_window(zr_shell::App& app, bool visible) {
    zr_shell::WindowSpec spec;
    spec.label = "share";
    spec.url = "share.html";
    spec.title = share_title();
    spec.width = 960;
    spec.height = 580;
    spec.min_width = 480;
    spec.min_height = 300;
    spec.always_on_top = share_on_top_chosen(app);
    spec.visible = visible;
    // Built hidden at start, it must not take the focus from the main window.
    spec.focus = visible;
    if (auto error = open_on_own_page(app, spec, share_window_guard); !error.empty())
        ZR_WARN("zorvanta_launcher_lib::voice::share", "share: the \"Yayın\" window did not open", {"error", error});
}

}  // namespace

void open_share_window(zr_shell::App& app) {
    // The window built at start waits hidden: it takes the title of today's language and the
    // player's on-top choice as it comes forward.
    if (auto existing = window::share_window(app)) {
        const auto title = share_title();
        const bool on_top = share_on_top_chosen(app);
        bool shown = false;
        app.run_on_main_and_wait([&] {
            if (!existing->alive()) return;
            existing->set_title(title);
            existing->set_always_on_top(on_top);
            existing->show();
            existing->set_focus();
            shown = true;
        });
        if (shown) return;
    }
    build_share_window(app, true);
}

void hide_share_window(zr_shell::App& app) {
    if (auto existing = window::share_window(app)) app.run_on_main_and_wait([&] { existing->hide(); });
}

}  // namespace zorvanta_launcher_lib::voice::share

namespace zorvanta_launcher_lib::voice {

void build_hidden_windows(zr_shell::App& app) {
    open_voice_window(app, VoiceWindowMode::Open);
    if (!window::share_window(app)) share::build_share_window(app, false);
}

}  // namespace zorvanta_launcher_lib::voice

namespace zorvanta_launcher_lib::voice::window {

std::shared_ptr<zr_shell::Window> share_window(zr_shell::App& app) { return find_window(app, "share"); }

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::vector<std::string_view> tokens(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && blank(text[at])) ++at;
        const auto begin = at;
        while (at < text.size() && !blank(text[at])) ++at;
        if (at > begin) out.push_back(text.substr(begin, at - begin));
    }
    return out;
}

// ASCII only: a locale's case rules (a Turkish I) have no place in a policy's words.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ascii(std::string_view a, std::string_view b) { return std::ranges::equal(a, b, {}, ascii_lower, ascii_lower); }

std::string script_src_from(const std::vector<std::string_view>& directive) {
    std::string out = "script-src";
    for (std::size_t i = 1; i < directive.size(); ++i) {
        if (same_ascii(directive[i], "'none'") || same_ascii(directive[i], "'wasm-unsafe-eval'")) continue;
        out += ' ';
        out += directive[i];
    }
    return out + " 'wasm-unsafe-eval'";
}

bool header_text(std::string_view value, bool tab_allowed) {
    for (unsigned char c : value)
        if (!((c >= 32 && c <= 126) || (tab_allowed && c == '\t'))) return false;
    return true;
}

}  // namespace

std::string allow_wasm_in_policy(std::string_view policy) {
    std::vector<std::vector<std::string_view>> directives;
    std::size_t at = 0;
    while (at <= policy.size()) {
        auto end = policy.find(';', at);
        if (end == std::string_view::npos) end = policy.size();
        if (auto parts = tokens(policy.substr(at, end - at)); !parts.empty()) directives.push_back(std::move(parts));
        at = end + 1;
    }
    std::vector<std::string> out;
    bool rebuilt = false;
    const std::vector<std::string_view>* default_src = nullptr;
    for (const auto& directive : directives) {
        if (!rebuilt && same_ascii(directive.front(), "script-src")) {
            out.push_back(script_src_from(directive));
            rebuilt = true;
            continue;
        }
        if (!default_src && same_ascii(directive.front(), "default-src")) default_src = &directive;
        std::string joined;
        for (auto part : directive) joined += (joined.empty() ? "" : " ") + std::string(part);
        out.push_back(std::move(joined));
    }
    if (!rebuilt && default_src) out.push_back(script_src_from(*default_src));
    std::string joined;
    for (const auto& directive : out) joined += (joined.empty() ? "" : "; ") + directive;
    return joined;
}

void allow_wasm(zr_shell::PageResponse& response) {
    if (!response.content_security_policy || !header_text(*response.content_security_policy, true)) return;
    auto rewritten = allow_wasm_in_policy(*response.content_security_policy);
    if (header_text(rewritten, true)) response.content_security_policy = std::move(rewritten);
}

}  // namespace zorvanta_launcher_lib::voice::window

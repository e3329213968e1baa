#include "startup/voice_windows.hpp"

#include <chrono>
#include <thread>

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
std::string open_on_own_page(zr_shell::App& app, const zr_shell::WindowSpec& spec) {
    std::string error;
    auto window = app.create_window_and_wait(spec, &error);
    if (!window) return error.empty() ? std::string("the window could not be built") : error;
    app.run_on_main_and_wait([&] {
        window->set_navigation_guard([page = spec.url](std::string_view url) { return own_page(url, page); });
    });
    return {};
}

std::atomic<bool>& voice_window_replacing() {
    static std::atomic<bool> replacing{false};
    return replacing;
}

bool own_page(std::string_view url, std::string_view page) {
    if (!url.starts_with(zr_shell::kPageOrigin)) return false;
    auto path = url.substr(zr_shell::kPageOrigin.size());
    if (!path.empty() && path.front() != '/') return false;  // zr://localhost.example/...
    while (path.starts_with('/')) path.remove_prefix(1);
    return path == page;
}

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
    spec.visible = false;
    if (auto error = open_on_own_page(app, spec); !error.empty()) {
        ZR_WARN("zorvanta_launcher_lib::voice", "voice: the voice window did not open", {"error", error});
        if (not_opened) not_opened();
    }
}

}  // namespace zorvanta_launcher_lib::voice

namespace zorvanta_launcher_lib::voice::share {

void open_share_window(zr_shell::App& app, bool on_top) {
    zr_shell::WindowSpec spec;
    spec.label = "share";
    spec.url = "share.html";
    spec.title = std::string(zr_lang::text("Yayın", "Stream"));
    spec.width = 960;
    spec.height = 580;
    spec.min_width = 480;
    spec.min_height = 300;
    spec.always_on_top = on_top;
    if (auto error = open_on_own_page(app, spec); !error.empty())
        ZR_WARN("zorvanta_launcher_lib::voice::share", "share: the \"Yayın\" window did not open", {"error", error});
}

}  // namespace zorvanta_launcher_lib::voice::share

namespace zorvanta_launcher_lib::voice::window {

std::shared_ptr<zr_shell::Window> share_window(zr_shell::App& app) { return find_window(app, "share"); }

}  // namespace zorvanta_launcher_lib::voice::window

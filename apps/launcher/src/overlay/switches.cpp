#include "overlay/switches.hpp"

#include <fstream>
#include <sstream>
#include <vector>

#include "overlay/settings.hpp"
#include "state/app_state.hpp"
#include "zr_log/log.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::overlay {

namespace {

constexpr std::string_view switches_target = "zorvanta_launcher_lib::overlay";

template <class Change>
void switch_field(const std::filesystem::path& data_dir, Change change) {
    auto copy = overlay_hub().config();
    if (!change(copy)) return;
    apply_overlay_config(data_dir, copy);
}

}  // namespace

zr_overlay::hub::OverlayConfig OverlayHub::config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

bool OverlayHub::set_config(zr_overlay::hub::OverlayConfig config) {
    std::lock_guard lock(mutex_);
    if (config == config_) return false;
    config_ = std::move(config);
    return true;
}

OverlayHub& overlay_hub() {
    static OverlayHub hub;
    return hub;
}

void load_overlay_config(const std::filesystem::path& data_dir) {
    zr_overlay::hub::OverlayConfig config;
    std::ifstream in(data_dir / "overlay.json", std::ios::binary);
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        if (auto read = zr_overlay::hub::parse_overlay_config(text.str()))
            config = std::move(*read);
        else
            ZR_WARN(switches_target, "overlay settings unreadable; using the defaults");
    }
    overlay_hub().set_config(config);
    state::switches().overlay_mod_wanted.store(overlay_mod_wanted(config));
}

void apply_overlay_config(const std::filesystem::path& data_dir, const zr_overlay::hub::OverlayConfig& config) {
    if (!overlay_hub().set_config(config)) return;
    state::switches().overlay_mod_wanted.store(overlay_mod_wanted(config));
    save_overlay_config(data_dir, config);
}

void set_overlay_enabled(const std::filesystem::path& data_dir, bool on) {
    switch_field(data_dir, [on](zr_overlay::hub::OverlayConfig& c) {
        if (c.enabled == on) return false;
        c.enabled = on;
        ZR_INFO(switches_target, "in-game overlay switched", {"enabled", on});
        return true;
    });
}

void set_emoji_picker(const std::filesystem::path& data_dir, bool on) {
    switch_field(data_dir, [on](zr_overlay::hub::OverlayConfig& c) {
        if (c.emoji == on) return false;
        c.emoji = on;
        ZR_INFO(switches_target, "the chat's emoji picker switched", {"emoji", on});
        return true;
    });
}

void set_client_tweaks(const std::filesystem::path& data_dir, bool on) {
    switch_field(data_dir, [on](zr_overlay::hub::OverlayConfig& c) {
        if (c.tweaks.dialog_focus == on) return false;
        c.tweaks.dialog_focus = on;
        ZR_INFO(switches_target, "the overlay's client tweaks switched",
                {"on", std::string(on ? "[\"dialog-focus\"]" : "[]")});
        return true;
    });
}

void sync_overlay_switch(const std::filesystem::path& data_dir, bool on) {
    auto config = overlay_hub().config();
    if (config.enabled != on || config.emoji != on || config.tweaks.dialog_focus != on) {
        config.enabled = on;
        config.emoji = on;
        config.tweaks.dialog_focus = on;
        ZR_INFO(switches_target, "the in-game overlay's mod switched outside Settings", {"enabled", on});
        apply_overlay_config(data_dir, config);
    }
    // The page's Settings follow; a page that cannot be told reads them again when it next asks.
    auto app = zr_shell::App::current();
    if (!app) return;
    const std::string value = on ? "true" : "false";
    app->emit("overlay-enabled", value);
    app->emit("overlay-emoji", value);
    app->emit("overlay-tweaks", R"({"dialogFocus":)" + value + "}");
}

}  // namespace zorvanta_launcher_lib::overlay

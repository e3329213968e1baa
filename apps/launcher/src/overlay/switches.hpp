// The overlay's three switches (the in-game overlay, the chat's emoji picker, the client
// tweaks) as Settings and each launch send them, and the configuration that holds them. A
// switch that changes the configuration is saved to overlay.json and sets *overlay wanted*,
// which tells the pack sync and the launch whether the overlay mod's jar belongs in the game.
#pragma once

#include <filesystem>
#include <mutex>

#include "zr_api/types/zr_overlay.hub.hpp"

namespace zorvanta_launcher_lib::overlay {

// The overlay configuration of this process; games connected to the overlay are told of a
// change by the overlay's bridge once it runs.
class OverlayHub {
public:
    zr_overlay::hub::OverlayConfig config() const;
    // Takes `config` when it differs from the one held; false when nothing changed.
    bool set_config(zr_overlay::hub::OverlayConfig config);

private:
    mutable std::mutex mutex_;
    zr_overlay::hub::OverlayConfig config_{};
};

OverlayHub& overlay_hub();

// Start-up: the saved overlay.json of the data folder (the defaults when it is missing or
// damaged) becomes the hub's configuration, and *overlay wanted* follows it.
void load_overlay_config(const std::filesystem::path& data_dir);

// Hands a configuration to the hub; when it changed, sets *overlay wanted* and saves it.
void apply_overlay_config(const std::filesystem::path& data_dir, const zr_overlay::hub::OverlayConfig& config);

// Each switch does nothing when it already has the value; otherwise it logs and applies.
void set_overlay_enabled(const std::filesystem::path& data_dir, bool on);
void set_emoji_picker(const std::filesystem::path& data_dir, bool on);
void set_client_tweaks(const std::filesystem::path& data_dir, bool on);

// The overlay mod was switched in an instance's mod list: the overlay, its emoji picker and its
// client tweaks all take that value, and the page's Settings are told in every case.
void sync_overlay_switch(const std::filesystem::path& data_dir, bool on);

}  // namespace zorvanta_launcher_lib::overlay

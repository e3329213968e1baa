// The in-game overlay's settings, saved to overlay.json whenever the player changes one from
// inside the game, and the page told of the change.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "zr_api/types/zr_overlay.hub.hpp"

namespace zorvanta_launcher_lib::overlay {

// Writes the configuration compactly to <folder>/overlay.json through a temporary file; a
// failure only logs "overlay setting not saved" and leaves the old file.
void save_overlay_config(const std::filesystem::path& folder, zr_overlay::hub::OverlayConfig config);

// Whether this launch's pack sync keeps the overlay mod: the overlay or the emoji picker is
// on, or else a client tweak needs it.
bool overlay_mod_wanted(const zr_overlay::hub::OverlayConfig& config);

// One change the player made in the game's people panel.
struct PeopleChange {
    struct Favorite {
        std::string friend_id;
        bool on = false;
    };
    struct Status {
        std::string status;
        std::optional<std::string> preset;
    };
    struct Notify {
        std::string key;
        bool on = false;
    };
    struct Alert {
        std::string friend_id;
    };
    std::variant<Favorite, Status, Notify, Alert> value;
};
// {"kind":"favorite","friend":"…","on":true} and the other three forms, compact.
std::string people_change_json(const PeopleChange& change);

// The overlay's settings as the application keeps them.
struct OverlaySettings {
    std::mutex mutex;
    std::filesystem::path folder;
    zr_overlay::hub::OverlayConfig config;
};

// Sends the page one event from the main thread; false when it cannot be posted.
using PostEvent = std::function<bool(std::string event, std::string payload)>;

// The hooks the overlay hub calls after it applied a change. Without settings (no overlay
// state) nothing is saved but the page is still told.
void on_people_change(OverlaySettings* settings, const PeopleChange& change, const PostEvent& post);
void on_emoji_change(OverlaySettings* settings, bool on, std::atomic<bool>& mod_wanted, const PostEvent& post);

}  // namespace zorvanta_launcher_lib::overlay

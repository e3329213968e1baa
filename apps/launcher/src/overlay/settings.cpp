#include "overlay/settings.hpp"

#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/paths.hpp"

namespace zorvanta_launcher_lib::overlay {

namespace {

constexpr std::string_view log_target = "zorvanta_launcher_lib::overlay";

// A copy of the configuration and its folder, taken under the lock and saved outside it.
std::optional<std::pair<std::filesystem::path, zr_overlay::hub::OverlayConfig>> snapshot(OverlaySettings* settings) {
    if (settings == nullptr)
        return std::nullopt;
    std::lock_guard lock(settings->mutex);
    return std::make_pair(settings->folder, settings->config);
}

}  // namespace

void save_overlay_config(const std::filesystem::path& folder, zr_overlay::hub::OverlayConfig config) {
    std::string text;
    try {
        text = zr_overlay::hub::to_json_text(config);
    } catch (const std::exception& error) {
        ZR_WARN(log_target, "overlay setting not saved", {"error", error.what()});
        return;
    }
    if (auto written = zr_mc::paths::write_file_atomic(folder / "overlay.json", text); !written)
        ZR_WARN(log_target, "overlay setting not saved", {"error", zr_mc::to_string(written.error())});
}

bool overlay_mod_wanted(const zr_overlay::hub::OverlayConfig& config) {
    return config.enabled || config.emoji || config.tweaks.dialog_focus;
}

std::string people_change_json(const PeopleChange& change) {
    zr_json::Writer writer;
    writer.begin_object();
    std::visit(
        [&](const auto& value) {
            using Case = std::decay_t<decltype(value)>;
            writer.key("kind");
            if constexpr (std::is_same_v<Case, PeopleChange::Favorite>) {
                writer.string("favorite");
                writer.key("friend");
                writer.string(value.friend_id);
                writer.key("on");
                writer.boolean(value.on);
            } else if constexpr (std::is_same_v<Case, PeopleChange::Status>) {
                writer.string("status");
                writer.key("status");
                writer.string(value.status);
                writer.key("preset");
                if (value.preset)
                    writer.string(*value.preset);
                else
                    writer.null();
            } else if constexpr (std::is_same_v<Case, PeopleChange::Notify>) {
                writer.string("notify");
                writer.key("key");
                writer.string(value.key);
                writer.key("on");
                writer.boolean(value.on);
            } else {
                writer.string("alert");
                writer.key("friend");
                writer.string(value.friend_id);
            }
        },
        change.value);
    writer.end_object();
    return std::move(writer).text();
}

void on_people_change(OverlaySettings* settings, const PeopleChange& change, const PostEvent& post) {
    if (auto copy = snapshot(settings))
        save_overlay_config(copy->first, std::move(copy->second));
    // A page that cannot be told now reads the settings again when it next asks.
    if (post)
        (void)post("overlay-people", people_change_json(change));
}

void on_emoji_change(OverlaySettings* settings, bool on, std::atomic<bool>& mod_wanted, const PostEvent& post) {
    if (auto copy = snapshot(settings)) {
        mod_wanted.store(overlay_mod_wanted(copy->second));
        save_overlay_config(copy->first, std::move(copy->second));
    }
    if (post)
        (void)post("overlay-emoji", on ? "true" : "false");
}

}  // namespace zorvanta_launcher_lib::overlay

#include "zr_shell/taskbar.hpp"

#include <gio/gio.h>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace zr_shell {

std::optional<LauncherEntryState> launcher_entry_state(std::string_view value_json) {
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(value_json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (value.is_null())
        return LauncherEntryState{};  // no value: the entry shows nothing
    if (!value.is_object() || !value.contains("status") || !value["status"].is_string())
        return std::nullopt;
    const std::string status = value["status"].get<std::string>();
    double percent = 0.0;
    if (value.contains("progress") && !value["progress"].is_null()) {
        if (!value["progress"].is_number())
            return std::nullopt;
        percent = std::clamp(value["progress"].get<double>(), 0.0, 100.0);
    }
    LauncherEntryState state;
    state.progress = percent / 100.0;
    if (status == "none")
        return LauncherEntryState{};
    if (status == "normal" || status == "paused") {
        state.progress_visible = true;
    } else if (status == "indeterminate") {
        // The interface has no moving bar: an empty one says that work runs.
        state.progress_visible = true;
        state.progress = 0.0;
    } else if (status == "error") {
        state.progress_visible = true;
        state.urgent = true;
    } else {
        return std::nullopt;
    }
    return state;
}

std::string launcher_entry_uri(std::string_view identifier) {
    return "application://" + std::string(identifier) + ".desktop";
}

bool send_launcher_entry(std::string_view identifier, const LauncherEntryState& state) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "progress", g_variant_new_double(state.progress));
    g_variant_builder_add(&properties, "{sv}", "progress-visible", g_variant_new_boolean(state.progress_visible));
    g_variant_builder_add(&properties, "{sv}", "urgent", g_variant_new_boolean(state.urgent));
    const std::string uri = launcher_entry_uri(identifier);
    // The object path only has to be valid and stable for this application.
    const std::string path = "/gg/zorvanta/LauncherEntry/" + std::to_string(g_str_hash(uri.c_str()));
    const gboolean sent = g_dbus_connection_emit_signal(bus, nullptr, path.c_str(), "com.canonical.Unity.LauncherEntry", "Update",
                                                        g_variant_new("(sa{sv})", uri.c_str(), &properties), nullptr);
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return sent;
}

}  // namespace zr_shell

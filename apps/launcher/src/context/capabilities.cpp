#include "context/capabilities.hpp"

namespace zorvanta_launcher_lib::context {
namespace {

enum class Windows { Main, MainShare, MainMainShare };

zr_shell::OperationGrant local_grant(const char* label) {
    zr_shell::OperationGrant grant;
    grant.local = true;
    grant.window_patterns.emplace_back(label);
    return grant;
}

void grant(zr_shell::PageCapabilityTable& table, std::string group, std::initializer_list<const char*> operations,
           Windows windows = Windows::Main) {
    for (const char* operation : operations) {
        auto& grants = table.allowed_operations["plugin:" + group + "|" + operation];
        grants.push_back(local_grant("main"));
        if (windows == Windows::MainMainShare)
            grants.push_back(local_grant("main"));
        if (windows != Windows::Main)
            grants.push_back(local_grant("share"));
    }
}

}  // namespace

std::vector<std::string> permission_catalogue() {
    return {"core:app",       "core:event",        "core:image",   "core:menu",    "core:path",
            "core:resources", "core:tray",         "core:webview", "core:window",  "single-instance",
            "window-state",   "updater",           "autostart",    "deep-link",    "opener",
            "dialog",         "notification",      "process",      "os",           "clipboard-manager"};
}

zr_shell::PageCapabilityTable page_capability_table() {
    zr_shell::PageCapabilityTable table;
    grant(table, "app",
          {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
           "toolkit_version", "version"});
    grant(table, "autostart", {"disable", "enable", "is_enabled"});
    grant(table, "clipboard-manager", {"write_text"});
    grant(table, "dialog", {"message", "open", "save"});
    grant(table, "event", {"emit", "emit_to"});
    grant(table, "event", {"listen", "unlisten"}, Windows::MainShare);
    grant(table, "image", {"from_bytes", "from_path", "new", "rgba", "size"});
    grant(table, "menu",
          {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
           "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
           "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
           "text"});
    grant(table, "notification",
          {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active", "get_pending",
           "is_permission_granted", "list_channels", "notify", "permission_state", "register_action_types",
           "register_listener", "remove_active", "remove_listener", "request_permission", "show"});

    grant(table, "opener", {"open_url", "reveal_item_in_dir"});
    table.allowed_operations["plugin:opener|open_url"].front().scope_ref = 1;
    grant(table, "path",
          {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"});
    grant(table, "resources", {"close"});
    grant(table, "tray",
          {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
           "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"});
    grant(table, "webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"});
    grant(table, "window", {"close", "is_fullscreen", "minimize"}, Windows::MainShare);
    grant(table, "window", {"is_focused", "is_minimized", "is_visible"}, Windows::MainMainShare);
    grant(table, "window",
          {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows", "hide",
           "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
           "is_decorated", "is_enabled", "is_maximizable", "is_maximized", "is_minimizable", "is_resizable",
           "monitor_from_point", "outer_position", "outer_size", "primary_monitor", "request_user_attention",
           "scale_factor", "scene_identifier", "set_focus", "set_progress_bar", "show", "start_dragging", "theme",
           "title", "toggle_maximize", "unminimize"});

    table.command_scopes[1].allow_values = {R"({"url":"https://*"})"};
    table.app_commands_governed = false;
    return table;
}

std::shared_ptr<const zr_shell::CallAuthority> call_authority() {
    return std::make_shared<zr_shell::CallAuthority>(permission_catalogue(), page_capability_table());
}

}  // namespace zorvanta_launcher_lib::context

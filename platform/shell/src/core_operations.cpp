// The shell's own core groups of page operations: app, event, window, webview and friends.
#include "app_impl.hpp"
#include "call_json.hpp"
#include "zr_shell/taskbar.hpp"
#include "zr_json/json.hpp"
#include "zr_log/log.hpp"

namespace zr_shell {

void register_image_operations(App& app, App::Impl& impl);
void register_menu_operations(App& app, App::Impl& impl);

namespace {

using nlohmann::json;

json monitor_json(const Monitor& monitor) {
    return {{"name", monitor.name.empty() ? json(nullptr) : json(monitor.name)},
            {"position", {{"x", monitor.position.x}, {"y", monitor.position.y}}},
            {"size", {{"width", monitor.size.width}, {"height", monitor.size.height}}},
            {"scaleFactor", monitor.scale_factor}};
}

}  // namespace

void App::Impl::register_core_operations() {
    App& app = *owner;
    for (const char* group : {"app", "event", "image", "menu", "path", "resources", "tray", "webview", "window"})
        app.register_group(group);

    // ---- app ----
    auto constant = [&app](std::string group, std::string operation, std::function<json(App&)> value) {
        app.register_operation(std::move(group), std::move(operation), [&app, value](std::shared_ptr<PluginCall> call) {
            call->resolve(detail::dump_json(value(app)));
        });
    };
    constant("app", "name", [](App& a) { return json(a.identity().name); });
    constant("app", "version", [](App& a) { return json(a.identity().version); });
    constant("app", "identifier", [](App& a) { return json(a.identity().identifier); });
    // The toolkit under the shell: the GTK the process runs with.
    constant("app", "toolkit_version", [](App&) {
        return json(std::to_string(gtk_get_major_version()) + "." + std::to_string(gtk_get_minor_version()) + "." +
                    std::to_string(gtk_get_micro_version()));
    });
    constant("app", "bundle_type", [](App&) { return json(nullptr); });
    constant("app", "supports_multiple_windows", [](App&) { return json(true); });
    constant("app", "register_listener", [](App&) { return json(nullptr); });
    constant("app", "remove_listener", [](App&) { return json(nullptr); });
    app.register_operation("app", "exit", [&app](std::shared_ptr<PluginCall> call) {
        const auto args = detail::call_args(*call);
        call->resolve("null");
        app.exit(args.value("code", 0));
    });

    // ---- event ----
    app.register_operation("event", "listen", [this](std::shared_ptr<PluginCall> call) {
        const auto args = detail::call_args(*call);
        const std::string event = args.value("event", "");
        if (!valid_event_name(event) || !args.contains("handler") || !args["handler"].is_number_unsigned())
            return call->reject(json_string("invalid event name or handler"));
        auto found = windows.find(call->window_label());
        if (found == windows.end())
            return call->reject(json_string("window not found"));
        const auto id = next_page_listener++;
        found->second->state()->page_listeners[id] = {event, args["handler"].get<std::uint64_t>()};
        call->resolve(std::to_string(id));
    });
    app.register_operation("event", "unlisten", [this](std::shared_ptr<PluginCall> call) {
        const auto args = detail::call_args(*call);
        if (auto found = windows.find(call->window_label()); found != windows.end() && args.contains("eventId") &&
                                                             args["eventId"].is_number_unsigned())
            found->second->state()->page_listeners.erase(args["eventId"].get<std::uint64_t>());
        call->resolve("null");
    });
    app.register_operation("event", "emit", [&app](std::shared_ptr<PluginCall> call) {
        const auto args = detail::call_args(*call);
        const std::string event = args.value("event", "");
        if (!app.emit(event, detail::dump_json(args.value("payload", json(nullptr)))))
            return call->reject(json_string("invalid event name"));
        call->resolve("null");
    });
    app.register_operation("event", "emit_to", [&app](std::shared_ptr<PluginCall> call) {
        const auto args = detail::call_args(*call);
        const std::string event = args.value("event", "");
        std::string target;
        if (args.contains("target")) {
            if (args["target"].is_string())
                target = args["target"].get<std::string>();
            else if (args["target"].is_object())
                target = args["target"].value("label", "");
        }
        if (!app.emit_to(target, event, detail::dump_json(args.value("payload", json(nullptr)))))
            return call->reject(json_string("invalid event name"));
        call->resolve("null");
    });

    // ---- window ----
    // A page acts on its own window only: a label naming another window is refused.
    auto on_window = [this, &app](std::string operation, std::function<json(Window&, const json&)> act) {
        app.register_operation("window", std::move(operation), [this, act](std::shared_ptr<PluginCall> call) {
            const auto args = detail::call_args(*call);
            const std::string own(call->window_label());
            if (args.contains("label") && args["label"].is_string() && args["label"].get<std::string>() != own)
                return call->reject(json_string("a page may act only on its own window"));
            auto found = windows.find(own);
            if (found == windows.end())
                return call->reject(json_string("window not found"));
            call->resolve(detail::dump_json(act(*found->second, args)));
        });
    };
    auto act = [&](std::string name, void (Window::*member)()) {
        on_window(std::move(name), [member](Window& w, const json&) {
            (w.*member)();
            return json(nullptr);
        });
    };
    auto query = [&](std::string name, bool (Window::*member)() const) {
        on_window(std::move(name), [member](Window& w, const json&) { return json((w.*member)()); });
    };
    act("show", &Window::show);
    act("hide", &Window::hide);
    act("minimize", &Window::minimize);
    act("unminimize", &Window::unminimize);
    act("set_focus", &Window::set_focus);
    act("toggle_maximize", &Window::toggle_maximize);
    act("internal_toggle_maximize", &Window::toggle_maximize);
    act("maximize", &Window::maximize);
    act("unmaximize", &Window::unmaximize);
    act("center", &Window::center);
    act("close", &Window::close);
    act("destroy", &Window::destroy);
    act("start_dragging", &Window::start_dragging);
    query("is_visible", &Window::is_visible);
    query("is_minimized", &Window::is_minimized);
    query("is_maximized", &Window::is_maximized);
    query("is_focused", &Window::is_focused);
    query("is_fullscreen", &Window::is_fullscreen);
    query("is_decorated", &Window::is_decorated);
    query("is_resizable", &Window::is_resizable);
    on_window("is_maximizable", [](Window& w, const json&) { return json(w.is_resizable()); });
    on_window("is_minimizable", [](Window&, const json&) { return json(true); });
    on_window("is_closable", [](Window&, const json&) { return json(true); });
    on_window("is_enabled", [](Window&, const json&) { return json(true); });
    query("is_always_on_top", &Window::is_always_on_top);
    on_window("title", [](Window& w, const json&) { return json(w.title()); });
    on_window("theme", [](Window&, const json&) { return json(nullptr); });
    on_window("scale_factor", [](Window& w, const json&) { return json(w.scale_factor()); });
    on_window("inner_size", [](Window& w, const json&) {
        const auto size = w.inner_size();
        return json{{"width", size.width}, {"height", size.height}};
    });
    on_window("outer_size", [](Window& w, const json&) {
        const auto size = w.outer_size();
        return json{{"width", size.width}, {"height", size.height}};
    });
    on_window("inner_position", [](Window& w, const json&) {
        const auto position = w.inner_position();
        return json{{"x", position.x}, {"y", position.y}};
    });
    on_window("outer_position", [](Window& w, const json&) {
        const auto position = w.outer_position();
        return json{{"x", position.x}, {"y", position.y}};
    });
    on_window("current_monitor", [](Window& w, const json&) {
        auto monitor = w.current_monitor();
        return monitor ? monitor_json(*monitor) : json(nullptr);
    });
    on_window("primary_monitor", [](Window&, const json&) {
        auto monitor = primary_monitor();
        return monitor ? monitor_json(*monitor) : json(nullptr);
    });
    on_window("available_monitors", [](Window&, const json&) {
        json list = json::array();
        for (const auto& monitor : available_monitors())
            list.push_back(monitor_json(monitor));
        return list;
    });
    on_window("monitor_from_point", [](Window& w, const json&) {
        auto monitor = w.current_monitor();
        return monitor ? monitor_json(*monitor) : json(nullptr);
    });
    on_window("cursor_position", [](Window&, const json&) {
        int x = 0, y = 0;
        if (GdkDisplay* display = gdk_display_get_default())
            if (GdkSeat* seat = gdk_display_get_default_seat(display))
                if (GdkDevice* pointer = gdk_seat_get_pointer(seat))
                    gdk_device_get_position(pointer, nullptr, &x, &y);
        return json{{"x", x}, {"y", y}};
    });
    on_window("get_all_windows", [this](Window&, const json&) {
        json labels = json::array();
        for (const auto& [label, window] : windows)
            labels.push_back(label);
        return labels;
    });
    on_window("request_user_attention", [](Window& w, const json& args) {
        w.request_user_attention(args.contains("value") && args["value"] == 1);
        return json(nullptr);
    });
    // Taskbar progress and urgency go to the docks over the session bus; a desktop without
    // a session bus or a dock simply shows nothing.
    app.register_operation("window", "set_progress_bar", [this, &app](std::shared_ptr<PluginCall> call) {
        const auto args = detail::call_args(*call);
        const std::string own(call->window_label());
        if (args.contains("label") && args["label"].is_string() && args["label"].get<std::string>() != own)
            return call->reject(json_string("a page may act only on its own window"));
        if (windows.find(own) == windows.end())
            return call->reject(json_string("window not found"));
        auto state = launcher_entry_state(detail::dump_json(args.value("value", json(nullptr))));
        if (!state)
            return call->reject(json_string("invalid progress bar state"));
        send_launcher_entry(app.identity().identifier, *state);
        call->resolve("null");
    });
    on_window("activity_name", [](Window&, const json&) { return json(nullptr); });
    on_window("scene_identifier", [](Window&, const json&) { return json(nullptr); });

    // ---- webview ----
    app.register_operation("webview", "get_all_webviews", [this](std::shared_ptr<PluginCall> call) {
        json list = json::array();
        for (const auto& [label, window] : windows)
            list.push_back({{"label", label}, {"windowLabel", label}});
        call->resolve(detail::dump_json(list));
    });
    app.register_operation("webview", "webview_position", [this](std::shared_ptr<PluginCall> call) {
        auto found = windows.find(call->window_label());
        const auto position = found == windows.end() ? PhysicalPosition{} : found->second->webview_position();
        call->resolve(detail::dump_json(json{{"x", position.x}, {"y", position.y}}));
    });
    app.register_operation("webview", "webview_size", [this](std::shared_ptr<PluginCall> call) {
        auto found = windows.find(call->window_label());
        const auto size = found == windows.end() ? PhysicalSize{} : found->second->inner_size();
        call->resolve(detail::dump_json(json{{"width", size.width}, {"height", size.height}}));
    });
    app.register_operation("webview", "internal_toggle_devtools", [this](std::shared_ptr<PluginCall> call) {
        auto found = windows.find(call->window_label());
        if (found != windows.end() && found->second->state()->view) {
            WebKitWebView* view = found->second->state()->view;
            if (webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view)))
                webkit_web_inspector_show(webkit_web_view_get_inspector(view));
        }
        call->resolve("null");
    });

    // Channel data is pushed to the page as it is sent; a page that asks for it gets nothing queued.
    app.register_group("__channel__");
    app.register_operation("__channel__", "fetch", [](std::shared_ptr<PluginCall> call) { call->resolve("null"); });

    // ---- resources ----
    register_image_operations(app, *this);
    register_menu_operations(app, *this);
}

}  // namespace zr_shell

// Windows of the shell, each holding one web view, told apart by their labels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr_shell {

enum class Theme { Light, Dark };

struct Color {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
    bool operator==(const Color&) const = default;
};

// A window as configured. Sizes and positions are logical pixels.
struct WindowSpec {
    std::string label = "main";
    std::string url = "index.html";  // a stored page
    std::string title;
    double width = 800;
    double height = 600;
    std::optional<double> min_width, min_height, max_width, max_height;
    std::optional<double> x, y;
    bool center = false;
    bool create = true;  // made by the shell at start-up
    bool visible = true;
    bool focus = true;
    bool focusable = true;
    bool decorations = true;
    bool resizable = true, maximizable = true, minimizable = true, closable = true;
    bool fullscreen = false, maximized = false;
    bool transparent = false;
    bool shadow = true;
    bool always_on_top = false, always_on_bottom = false, visible_on_all_workspaces = false;
    bool skip_taskbar = false;
    bool content_protected = false;
    std::optional<Theme> theme;
    std::optional<Color> background_color;
    bool drag_drop = true;
    bool zoom_hotkeys = false;
    bool incognito = false;
    bool browser_extensions = false;
    bool javascript_disabled = false;
    std::optional<bool> devtools;
    std::optional<std::string> user_agent;

    bool operator==(const WindowSpec&) const = default;
};

struct PhysicalSize {
    std::uint32_t width = 0, height = 0;
    bool operator==(const PhysicalSize&) const = default;
};
struct PhysicalPosition {
    std::int32_t x = 0, y = 0;
    bool operator==(const PhysicalPosition&) const = default;
};

struct Monitor {
    std::string name;
    PhysicalPosition position;
    PhysicalSize size;
    double scale_factor = 1.0;
};

enum class WindowEventKind { CloseRequested, Destroyed, Focused, Unfocused, Resized, Moved, DragDrop };

struct WindowEvent {
    explicit WindowEvent(WindowEventKind kind) : kind(kind) {}
    WindowEventKind kind;
    PhysicalSize size;                 // Resized
    PhysicalPosition position;         // Moved
    std::vector<std::string> paths;    // DragDrop
    // Only for CloseRequested: keeps the window open.
    void prevent_close() { close_prevented = true; }
    bool close_prevented = false;
};

enum class PermissionKind { Microphone, Camera, Display, Notification, Geolocation, Other };

// What a page's response on the page scheme carries; a hook may rewrite it per window.
struct PageResponse {
    std::string path;  // the served path, "/voice.html"
    std::string content_type;
    std::optional<std::string> content_security_policy;
};

namespace detail {
struct WindowState;
}

// A handle on one window. All members must be called on the main thread (use
// App::run_on_main from elsewhere); after the window is destroyed, acts do nothing and
// queries answer their defaults.
class Window {
public:
    explicit Window(std::shared_ptr<detail::WindowState> state);

    const std::string& label() const;
    bool alive() const;

    void show();
    void hide();
    void minimize();
    void unminimize();
    void set_focus();
    void toggle_maximize();
    void maximize();
    void unmaximize();
    void center();
    void destroy();
    void close();  // as if the user closed it: the window-event handler may prevent it
    void start_dragging();
    void request_user_attention(bool critical);
    void set_title(std::string_view title);
    void set_always_on_top(bool on);

    bool is_visible() const;
    bool is_minimized() const;
    bool is_maximized() const;
    bool is_focused() const;
    bool is_fullscreen() const;
    bool is_decorated() const;
    bool is_always_on_top() const;
    bool is_resizable() const;
    std::string title() const;
    PhysicalSize inner_size() const;
    PhysicalSize outer_size() const;
    PhysicalPosition outer_position() const;
    // The client area's top left corner on the screen, without the frame.
    PhysicalPosition inner_position() const;
    // The web view's top left corner inside the window.
    PhysicalPosition webview_position() const;
    double scale_factor() const;
    // Requests an inner size in physical pixels.
    void set_inner_size(PhysicalSize size);
    void set_position(PhysicalPosition position);
    std::optional<Monitor> current_monitor() const;

    // The page's address now.
    std::string url() const;
    // Navigation to anything the guard refuses is cancelled. The default guard admits only
    // the application's own page origin.
    void set_navigation_guard(std::function<bool(std::string_view url)> guard);
    void set_response_hook(std::function<void(PageResponse&)> hook);
    void set_permission_decider(std::function<bool(PermissionKind)> decider);
    // Runs a script in the page (not subject to the page's policy).
    void eval(std::string script);
    // Called once per finished page load.
    void on_load_finished(std::function<void()> callback);

    std::shared_ptr<detail::WindowState> state() const { return state_; }

private:
    std::shared_ptr<detail::WindowState> state_;
};

std::vector<Monitor> available_monitors();
std::optional<Monitor> primary_monitor();

}  // namespace zr_shell

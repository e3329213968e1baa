#include <cmath>

#include "app_impl.hpp"

namespace zr_shell {
namespace {

GdkWindow* gdk_of(const detail::WindowState& state) {
    return state.window ? gtk_widget_get_window(GTK_WIDGET(state.window)) : nullptr;
}

Monitor describe(GdkMonitor* monitor) {
    Monitor out;
    GdkRectangle geometry{};
    gdk_monitor_get_geometry(monitor, &geometry);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    out.scale_factor = scale;
    out.position = {geometry.x * scale, geometry.y * scale};
    out.size = {static_cast<std::uint32_t>(geometry.width * scale), static_cast<std::uint32_t>(geometry.height * scale)};
    if (const char* model = gdk_monitor_get_model(monitor))
        out.name = model;
    return out;
}

}  // namespace

Window::Window(std::shared_ptr<detail::WindowState> state) : state_(std::move(state)) {}

const std::string& Window::label() const { return state_->label; }
bool Window::alive() const { return state_->alive && state_->window; }

#define ZR_WINDOW_OR_RETURN(...)        \
    if (!alive())                       \
        return __VA_ARGS__;             \
    GtkWindow* w = state_->window;

void Window::show() {
    ZR_WINDOW_OR_RETURN();
    gtk_widget_show(GTK_WIDGET(w));
    gtk_window_present(w);
}
void Window::hide() {
    ZR_WINDOW_OR_RETURN();
    gtk_widget_hide(GTK_WIDGET(w));
}
void Window::minimize() {
    ZR_WINDOW_OR_RETURN();
    gtk_window_iconify(w);
    state_->minimized = true;
}
void Window::unminimize() {
    ZR_WINDOW_OR_RETURN();
    gtk_window_deiconify(w);
    state_->minimized = false;
}
void Window::set_focus() {
    ZR_WINDOW_OR_RETURN();
    gtk_window_present(w);
    if (state_->view)
        gtk_widget_grab_focus(GTK_WIDGET(state_->view));
}
void Window::toggle_maximize() {
    ZR_WINDOW_OR_RETURN();
    if (is_maximized())
        gtk_window_unmaximize(w);
    else
        gtk_window_maximize(w);
}
void Window::maximize() {
    ZR_WINDOW_OR_RETURN();
    gtk_window_maximize(w);
}
void Window::unmaximize() {
    ZR_WINDOW_OR_RETURN();
    gtk_window_unmaximize(w);
}
void Window::center() {
    ZR_WINDOW_OR_RETURN();
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
    GdkMonitor* monitor = nullptr;
    if (GdkWindow* gdk = gdk_of(*state_))
        monitor = gdk_display_get_monitor_at_window(display, gdk);
    if (!monitor)
        monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor)
        return;
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    int width = 0, height = 0;
    gtk_window_get_size(w, &width, &height);
    gtk_window_move(w, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
}
void Window::destroy() {
    ZR_WINDOW_OR_RETURN();
    gtk_widget_destroy(GTK_WIDGET(w));
}
void Window::close() {
    ZR_WINDOW_OR_RETURN();
    auto app = state_->app.lock();
    if (!app)
        return;
    WindowEvent event{WindowEventKind::CloseRequested};
    app->impl().emit_window_event(*this, event);
    if (!event.close_prevented)
        gtk_widget_destroy(GTK_WIDGET(w));
}
void Window::start_dragging() {
    ZR_WINDOW_OR_RETURN();
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer)
        return;
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(w, 1, x, y, GDK_CURRENT_TIME);
}
void Window::request_user_attention(bool) {
    ZR_WINDOW_OR_RETURN();
    gtk_window_set_urgency_hint(w, TRUE);
}
void Window::set_title(std::string_view title) {
    ZR_WINDOW_OR_RETURN();
    gtk_window_set_title(w, std::string(title).c_str());
}
void Window::set_always_on_top(bool on) {
    ZR_WINDOW_OR_RETURN();
    gtk_window_set_keep_above(w, on);
    state_->always_on_top = on;
}

bool Window::is_visible() const {
    ZR_WINDOW_OR_RETURN(false);
    return gtk_widget_get_visible(GTK_WIDGET(w));
}
bool Window::is_minimized() const {
    ZR_WINDOW_OR_RETURN(false);
    (void)w;
    return state_->minimized;
}
bool Window::is_maximized() const {
    ZR_WINDOW_OR_RETURN(false);
    return state_->maximized || gtk_window_is_maximized(w);
}
bool Window::is_focused() const {
    ZR_WINDOW_OR_RETURN(false);
    return gtk_window_is_active(w);
}
bool Window::is_fullscreen() const {
    ZR_WINDOW_OR_RETURN(false);
    (void)w;
    return state_->fullscreen;
}
bool Window::is_always_on_top() const {
    ZR_WINDOW_OR_RETURN(false);
    (void)w;
    return state_->always_on_top;
}
bool Window::is_decorated() const {
    ZR_WINDOW_OR_RETURN(false);
    return gtk_window_get_decorated(w);
}
bool Window::is_resizable() const {
    ZR_WINDOW_OR_RETURN(false);
    return gtk_window_get_resizable(w);
}
std::string Window::title() const {
    ZR_WINDOW_OR_RETURN({});
    const char* title = gtk_window_get_title(w);
    return title ? title : "";
}
double Window::scale_factor() const {
    ZR_WINDOW_OR_RETURN(1.0);
    return gtk_widget_get_scale_factor(GTK_WIDGET(w));
}
PhysicalSize Window::inner_size() const {
    ZR_WINDOW_OR_RETURN({});
    int width = 0, height = 0;
    gtk_window_get_size(w, &width, &height);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
    return {static_cast<std::uint32_t>(width * scale), static_cast<std::uint32_t>(height * scale)};
}
PhysicalSize Window::outer_size() const {
    ZR_WINDOW_OR_RETURN({});
    if (GdkWindow* gdk = gdk_of(*state_)) {
        GdkRectangle frame{};
        gdk_window_get_frame_extents(gdk, &frame);
        const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
        return {static_cast<std::uint32_t>(frame.width * scale), static_cast<std::uint32_t>(frame.height * scale)};
    }
    return inner_size();
}
PhysicalPosition Window::outer_position() const {
    ZR_WINDOW_OR_RETURN({});
    int x = 0, y = 0;
    gtk_window_get_position(w, &x, &y);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
    return {x * scale, y * scale};
}
PhysicalPosition Window::inner_position() const {
    ZR_WINDOW_OR_RETURN({});
    GdkWindow* gdk = gdk_of(*state_);
    if (!gdk)
        return outer_position();
    int x = 0, y = 0;
    gdk_window_get_origin(gdk, &x, &y);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
    return {x * scale, y * scale};
}
PhysicalPosition Window::webview_position() const {
    ZR_WINDOW_OR_RETURN({});
    if (!state_->view)
        return {};
    int x = 0, y = 0;
    if (!gtk_widget_translate_coordinates(GTK_WIDGET(state_->view), GTK_WIDGET(w), 0, 0, &x, &y))
        return {};
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
    return {x * scale, y * scale};
}
void Window::set_inner_size(PhysicalSize size) {
    ZR_WINDOW_OR_RETURN();
    const int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(w)));
    gtk_window_resize(w, std::max(1, static_cast<int>(size.width) / scale), std::max(1, static_cast<int>(size.height) / scale));
}
void Window::set_position(PhysicalPosition position) {
    ZR_WINDOW_OR_RETURN();
    const int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(w)));
    gtk_window_move(w, position.x / scale, position.y / scale);
}
std::optional<Monitor> Window::current_monitor() const {
    ZR_WINDOW_OR_RETURN(std::nullopt);
    GdkWindow* gdk = gdk_of(*state_);
    if (!gdk)
        return std::nullopt;
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(w)), gdk);
    if (!monitor)
        return std::nullopt;
    return describe(monitor);
}

std::string Window::url() const {
    if (!alive() || !state_->view)
        return {};
    const char* uri = webkit_web_view_get_uri(state_->view);
    return uri ? uri : "";
}
void Window::set_navigation_guard(std::function<bool(std::string_view)> guard) { state_->navigation_guard = std::move(guard); }
void Window::set_response_hook(std::function<void(PageResponse&)> hook) { state_->response_hook = std::move(hook); }
void Window::set_permission_decider(std::function<bool(PermissionKind)> decider) {
    state_->permission_decider = std::move(decider);
}
void Window::eval(std::string script) {
    if (!alive() || !state_->view)
        return;
    webkit_web_view_evaluate_javascript(state_->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}
void Window::on_load_finished(std::function<void()> callback) { state_->load_finished.push_back(std::move(callback)); }

std::vector<Monitor> available_monitors() {
    std::vector<Monitor> out;
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return out;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
        out.push_back(describe(gdk_display_get_monitor(display, i)));
    return out;
}

std::optional<Monitor> primary_monitor() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return std::nullopt;
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor)
        return std::nullopt;
    return describe(monitor);
}

}  // namespace zr_shell

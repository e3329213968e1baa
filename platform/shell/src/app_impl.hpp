// Inner state of the application and its windows (GTK and WebKit live only here).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <map>
#include <set>

#include "zr_shell/app.hpp"
#include "zr_shell/plugins/tray.hpp"

namespace zr_shell {

namespace detail {

struct WindowState {
    std::string label;
    std::weak_ptr<App> app;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitUserContentManager* content = nullptr;
    std::atomic<bool> alive{true};
    std::atomic<std::uint64_t> generation{0};  // page loads; a new load drops channels and listeners
    bool minimized = false;
    bool maximized = false;
    bool fullscreen = false;
    bool focused = false;
    bool always_on_top = false;  // as asked: without a window manager no state change reports it
    GtkWidget* menu_bar = nullptr;  // a page's window menu, above the web view
    PhysicalSize last_size;
    std::function<bool(std::string_view)> navigation_guard;
    std::function<void(PageResponse&)> response_hook;
    std::function<bool(PermissionKind)> permission_decider;
    std::vector<std::function<void()>> load_finished;
    // Page listeners: event name -> callback ids of the page, by listener id.
    std::map<std::uint64_t, std::pair<std::string, std::uint64_t>> page_listeners;
    // Channels that shell operations keep, by channel id: the page load they belong to and
    // their one sender (main thread only).
    std::map<std::uint64_t, std::pair<std::uint64_t, std::weak_ptr<ChannelSender>>> plugin_channels;
};

}  // namespace detail

struct App::Impl {
    App* owner = nullptr;
    AppSetup setup;
    // What serving the stored page reads, shared with requests still being served.
    struct PageServing {
        StoredAssets assets;
        ContentSecurityPolicy csp;
        std::vector<std::string> fixed_csp_directives;
    };
    std::shared_ptr<const PageServing> serving;
    // The first answers of the windows' pages, unpacked ahead of their requests.
    std::shared_ptr<PreparedAnswers> prepared = std::make_shared<PreparedAnswers>();
    WebKitWebContext* context = nullptr;
    InvokeHandler invoke_handler;
    std::function<void(Window&, WindowEvent&)> window_event_handler;
    std::vector<std::function<void(Window&, const WindowEvent&)>> window_event_observers;
    std::vector<std::pair<std::string, std::string>> init_scripts;
    std::vector<std::function<void()>> teardown;
    std::vector<std::function<void(Window&, const WindowSpec&)>> created_observers;
    std::map<std::string, std::map<std::string, Operation>, std::less<>> groups;
    std::map<std::string, std::shared_ptr<Window>, std::less<>> windows;  // main thread only
    std::uint64_t next_page_listener = 1;

    struct NativeListener {
        std::string event;
        std::function<void(const std::string&)> handler;
    };
    mutable std::mutex listeners_mutex;
    std::map<std::uint64_t, NativeListener> native_listeners;
    std::uint64_t next_native_listener = 1;

    struct ScopeFolder {
        std::filesystem::path folder;
        bool recursive;
    };
    mutable std::mutex scope_mutex;
    std::vector<ScopeFolder> scope;

    // Shell-side objects a page holds by id (images for now); released by resources|close.
    struct Image {
        std::uint32_t width = 0, height = 0;
        std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
    };
    std::map<std::uint32_t, std::shared_ptr<Image>> images;
    std::uint32_t next_resource = 1;

    // Menus and their items, built by pages: a menu or submenu lists its items by id.
    enum class MenuKind { Menu, Submenu, MenuItem, Check, Icon, Predefined };
    struct MenuEntry {
        MenuKind kind = MenuKind::MenuItem;
        std::string id;
        std::string text;
        bool enabled = true;
        bool checked = false;
        std::string accelerator;         // the toolkit's form
        std::shared_ptr<Image> icon;
        std::string predefined;          // which standard item ("Separator", "Copy", ...)
        std::vector<std::uint32_t> items;
        std::string window;              // the label of the window whose page made it
        std::shared_ptr<ChannelSender> handler;
    };
    std::map<std::uint32_t, std::shared_ptr<MenuEntry>> menus;
    std::optional<std::uint32_t> app_menu;
    std::map<std::string, std::uint32_t, std::less<>> window_menus;  // by window label

    // Tray icons made by pages.
    struct PageTray {
        std::shared_ptr<plugins::Tray> tray;
        std::optional<std::uint32_t> menu;
        std::shared_ptr<ChannelSender> handler;
        bool icon_as_template = false;
        bool menu_on_left_click = true;
    };
    std::map<std::uint32_t, PageTray> trays;
    // Rebuilds every tray menu and menu bar made from the page's menus, after a change.
    void refresh_page_menus();

    std::filesystem::path executable;  // as started: an update may replace the file, and a relaunch runs the new one
    GMainLoop* loop = nullptr;
    int exit_code = 0;
    bool torn_down = false;

    void tear_down();
    void handle_message(const std::shared_ptr<detail::WindowState>& window, JSCValue* value,
                        WebKitScriptMessageReply* reply);
    void dispatch_plugin(const std::shared_ptr<detail::WindowState>& window, std::shared_ptr<PluginCall> call);
    void deliver_to_page(detail::WindowState& window, std::string_view event, const std::string& payload_json);
    void emit_window_event(Window& window, WindowEvent& event);
    void register_core_operations();
};



}  // namespace zr_shell

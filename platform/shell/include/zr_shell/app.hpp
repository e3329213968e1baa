// The desktop shell: the application object, its windows, the page's calls, events,
// initialisation scripts and the managed-state store.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "zr_shell/acl.hpp"
#include "zr_shell/assets.hpp"
#include "zr_shell/csp.hpp"
#include "zr_shell/ipc.hpp"
#include "zr_shell/window.hpp"

namespace zr_shell {

enum class MessagingPattern { Direct, Isolated };

// The application-wide settings of the shell.
struct ShellSettings {
    std::vector<WindowSpec> windows;
    ContentSecurityPolicy csp;
    // Directives that the shell leaves exactly as configured (no hashes added).
    std::vector<std::string> fixed_csp_directives;
    bool global_script_object = false;
    bool freeze_prototype = false;
    std::vector<std::filesystem::path> asset_scope;  // folders allowed from the start, recursively
    MessagingPattern pattern = MessagingPattern::Direct;
    bool tray_icon = false;
    bool macos_private_api = false;
    bool gtk_application_id = false;
};

// Raw RGBA pixels, straight alpha, rows top first.
struct WindowIcon {
    std::span<const std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct AppIdentity {
    std::string identifier;  // reverse-domain
    std::string name;        // product name
    std::string version;
};

struct AppSetup {
    AppIdentity identity;
    ShellSettings settings;
    StoredAssets assets;
    std::shared_ptr<const CallAuthority> authority;
    std::optional<WindowIcon> window_icon;
    bool devtools = false;  // the web inspector
};

// The page scheme's origin: every stored page lives under it.
inline constexpr std::string_view kPageOrigin = "zr://localhost";
// The asset scheme's prefix; the rest is the percent-encoded absolute path.
inline constexpr std::string_view kAssetPrefix = "asset://localhost/";

// One page call of a shell operation, after the capability table allowed it.
class PluginCall {
public:
    virtual ~PluginCall() = default;
    virtual std::string_view operation() const = 0;       // "plugin:dialog|open"
    virtual std::string_view args_json() const = 0;
    virtual std::string_view window_label() const = 0;
    virtual const CallScopes& scopes() const = 0;
    // A channel argument of the call ("__CHANNEL__:<id>"), as for commands; null when the
    // call carries no such channel.
    virtual std::shared_ptr<ChannelSender> channel(std::uint64_t) { return nullptr; }
    virtual void resolve(std::string json) = 0;   // any thread, once
    virtual void reject(std::string json) = 0;
};
using Operation = std::function<void(std::shared_ptr<PluginCall> call)>;

class App : public std::enable_shared_from_this<App> {
public:
    // Initialises GTK and the web context. On the main thread, once per process; fails
    // when there is no display.
    static std::shared_ptr<App> create(AppSetup setup, std::string* error = nullptr);
    // The application of this process, once created.
    static std::shared_ptr<App> current();
    ~App();

    const AppIdentity& identity() const;
    const ShellSettings& settings() const;
    const StoredAssets& assets() const;
    const CallAuthority& authority() const;
    const std::optional<WindowIcon>& window_icon() const;

    // Registration, before run().
    void set_invoke_handler(InvokeHandler handler);
    void set_window_event_handler(std::function<void(Window&, WindowEvent&)> handler);
    // Sees every window event before the handler (plug-ins that follow windows).
    void add_window_event_observer(std::function<void(Window&, const WindowEvent&)> observer);
    // An initialisation script that runs in every page before the page's own scripts, in
    // registration order.
    void add_init_script(std::string plugin, std::string script);
    // Work to do when the application ends (before exit or relaunch), in reverse order.
    void on_teardown(std::function<void()> callback);
    // A window-creation observer (the window-state plug-in restores through it).
    void on_window_created(std::function<void(Window&, const WindowSpec&)> callback);
    void register_group(std::string group);
    void register_operation(std::string group, std::string operation, Operation op);

    // Windows. Everything here but create_window_and_wait is for the main thread.
    std::shared_ptr<Window> create_window(const WindowSpec& spec, std::string* error = nullptr);
    // From any other thread: carries the creation over to the main thread and waits.
    std::shared_ptr<Window> create_window_and_wait(const WindowSpec& spec, std::string* error = nullptr);
    std::shared_ptr<Window> window(std::string_view label) const;
    std::vector<std::shared_ptr<Window>> windows() const;

    // Events. Names use letters, digits, "-", "/", ":" and "_".
    using ListenerId = std::uint64_t;
    ListenerId listen(std::string event, std::function<void(const std::string& payload_json)> handler);
    void unlisten(ListenerId id);
    // To the backend's listeners and every window's page (any thread); false for a bad name.
    bool emit(std::string_view event, std::string payload_json);
    // To the page of one window only (any thread).
    bool emit_to(std::string_view label, std::string_view event, std::string payload_json);

    // The asset scope (local files the asset scheme may serve), any thread.
    void allow_asset_directory(const std::filesystem::path& folder, bool recursive);
    bool asset_allowed(const std::filesystem::path& file) const;

    // Threads.
    void run_on_main(std::function<void()> work);
    // Runs `work` on the main thread and waits for it; runs at once on the main thread.
    void run_on_main_and_wait(const std::function<void()>& work);
    static bool on_main_thread();
    // The async runtime, handed over once per process: a poster that runs work on it.
    static bool set_runtime(std::function<void(std::function<void()>)> post);
    void run_on_runtime(std::function<void()> work);
    // Blocking work (file reads): on the runtime's blocking pool when one was handed over,
    // else on a thread of its own.
    static bool set_blocking_runtime(std::function<void(std::function<void()>)> post);
    void run_blocking(std::function<void()> work);

    // The managed-state store: one value per type.
    template <class T>
    bool manage(std::shared_ptr<T> value) {
        std::lock_guard lock(state_mutex_);
        return states_.emplace(std::type_index(typeid(T)), std::move(value)).second;
    }
    template <class T>
    std::shared_ptr<T> state() const {
        std::lock_guard lock(state_mutex_);
        auto found = states_.find(std::type_index(typeid(T)));
        return found == states_.end() ? nullptr : std::static_pointer_cast<T>(found->second);
    }

    // Creates the configured windows, runs `setup` once on the main thread, then the event
    // loop until exit(). Returns the exit code.
    int run(std::function<std::optional<std::string>(App&)> setup = {});
    // Ends the event loop after the teardown work (any thread).
    void exit(int code);
    // Tears down and replaces the process image with a new start of the same program.
    [[noreturn]] void relaunch();

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    explicit App(AppSetup setup);
    std::unique_ptr<Impl> impl_;
    mutable std::mutex state_mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

// A text as a JSON string.
std::string json_string(std::string_view text);

// True for a valid event name.
bool valid_event_name(std::string_view name);

}  // namespace zr_shell

#include <gdk/gdk.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <thread>

#include "app_impl.hpp"
#include "zr_shell/drag.hpp"
#include "zr_shell/page_message.hpp"
#include "zr_shell/rendering.hpp"
#include "zr_json/json.hpp"
#include "zr_log/log.hpp"

extern const char* const zr_shell_bridge_script;

namespace zr_shell {
namespace {

constexpr const char* kTarget = "zr_shell";
std::thread::id g_main_thread;
std::mutex g_runtime_mutex;
std::function<void(std::function<void()>)> g_runtime_post;
std::function<void(std::function<void()>)> g_blocking_post;
std::weak_ptr<App> g_current;

void post_main(std::function<void()> work) {
    auto* heap = new std::function<void()>(std::move(work));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* fn = static_cast<std::function<void()>*>(data);
            try {
                (*fn)();
            } catch (const std::exception& e) {
                ZR_ERROR(kTarget, "work on the main thread failed", {"error", e.what()});
            }
            return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

bool is_local_page(std::string_view uri) {
    return uri == kPageOrigin || uri.starts_with(std::string(kPageOrigin) + "/");
}

std::vector<std::string> self_arguments() {
    std::vector<std::string> args;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string arg;
    while (std::getline(in, arg, '\0'))
        args.push_back(arg);
    return args;
}

// Owns one pending reply of the page's bridge; answers it once, on the main thread.
class Responder : public std::enable_shared_from_this<Responder> {
public:
    Responder(std::shared_ptr<detail::WindowState> window, WebKitScriptMessageReply* reply, JSCContext* context)
        : window_(std::move(window)),
          generation_(window_->generation.load()),
          reply_(webkit_script_message_reply_ref(reply)),
          context_(JSC_CONTEXT(g_object_ref(context))) {}
    ~Responder() {
        auto* reply = reply_;
        auto* context = context_;
        const bool answered = answered_.load();
        auto window = window_;
        const auto generation = generation_;
        auto finish = [reply, context, answered, window, generation] {
            if (!answered && window->alive && window->generation == generation) {
                JSCValue* value = jsc_value_new_string(
                    context, R"({"ok":false,"value":"the command was dropped without an answer"})");
                webkit_script_message_reply_return_value(reply, value);
                g_object_unref(value);
            }
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        };
        if (App::on_main_thread())
            finish();
        else
            post_main(finish);
    }

    void answer(bool ok, std::string json) {
        if (answered_.exchange(true))
            return;
        std::string text = std::string(ok ? R"({"ok":true,"value":)" : R"({"ok":false,"value":)") +
                           (json.empty() ? "null" : json) + "}";
        auto self = shared_from_this();
        auto work = [self, text = std::move(text)] {
            if (!self->window_->alive || self->window_->generation != self->generation_)
                return;
            JSCValue* value = jsc_value_new_string(self->context_, text.c_str());
            webkit_script_message_reply_return_value(self->reply_, value);
            g_object_unref(value);
        };
        if (App::on_main_thread())
            work();
        else
            post_main(std::move(work));
    }

    const std::shared_ptr<detail::WindowState>& window() const { return window_; }
    std::uint64_t generation() const { return generation_; }

private:
    std::shared_ptr<detail::WindowState> window_;
    std::uint64_t generation_;
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
    std::atomic<bool> answered_{false};
};

class PageChannel final : public ChannelSender {
public:
    PageChannel(std::shared_ptr<detail::WindowState> window, std::uint64_t generation, std::uint64_t id)
        : window_(std::move(window)), generation_(generation), id_(id) {}
    std::uint64_t id() const override { return id_; }
    bool send(std::string json) override {
        if (ended_ || !open())
            return false;
        const std::uint64_t index = next_++;
        push("{\"index\":" + std::to_string(index) + ",\"message\":" + (json.empty() ? "null" : json) + "}");
        return true;
    }
    void end() override {
        if (ended_.exchange(true) || !open())
            return;
        push("{\"end\":" + std::to_string(next_.load()) + "}");
    }

private:
    bool open() const { return window_->alive && window_->generation == generation_; }
    void push(std::string packet) {
        auto window = window_;
        const auto generation = generation_;
        std::string script =
            "window.__ZR_INTERNALS__&&window.__ZR_INTERNALS__.runCallback(" + std::to_string(id_) + "," + packet + ")";
        post_main([window, generation, script = std::move(script)] {
            if (window->alive && window->generation == generation && window->view)
                webkit_web_view_evaluate_javascript(window->view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                                    nullptr, nullptr);
        });
    }
    std::shared_ptr<detail::WindowState> window_;
    std::uint64_t generation_;
    std::uint64_t id_;
    std::atomic<std::uint64_t> next_{0};
    std::atomic<bool> ended_{false};
};

class PageInvoke final : public Invoke {
public:
    PageInvoke(std::shared_ptr<Responder> responder, std::string command, std::string args,
               std::set<std::uint64_t> channels)
        : responder_(std::move(responder)),
          command_(std::move(command)),
          args_(std::move(args)),
          channels_(std::move(channels)) {}
    std::string_view command() const override { return command_; }
    std::string_view args_json() const override { return args_; }
    std::string_view window_label() const override { return responder_->window()->label; }
    std::shared_ptr<ChannelSender> channel(std::uint64_t id) override {
        if (!channels_.contains(id))
            return nullptr;
        return std::make_shared<PageChannel>(responder_->window(), responder_->generation(), id);
    }
    void resolve(std::string json) override { responder_->answer(true, std::move(json)); }
    void reject(std::string json) override { responder_->answer(false, std::move(json)); }

private:
    std::shared_ptr<Responder> responder_;
    std::string command_;
    std::string args_;
    std::set<std::uint64_t> channels_;
};

class PagePluginCall final : public PluginCall {
public:
    PagePluginCall(std::shared_ptr<Responder> responder, std::string operation, std::string args, CallScopes scopes,
                   std::set<std::uint64_t> channels)
        : responder_(std::move(responder)),
          operation_(std::move(operation)),
          args_(std::move(args)),
          scopes_(std::move(scopes)),
          channels_(std::move(channels)) {}
    std::string_view operation() const override { return operation_; }
    std::string_view args_json() const override { return args_; }
    std::string_view window_label() const override { return responder_->window()->label; }
    const CallScopes& scopes() const override { return scopes_; }
    // Operations keep a channel for later messages (a menu's handler), and several calls may
    // name the same one: they share one sender, so that its messages stay numbered in order.
    std::shared_ptr<ChannelSender> channel(std::uint64_t id) override {
        if (!channels_.contains(id))
            return nullptr;
        auto& window = *responder_->window();
        auto& kept = window.plugin_channels[id];
        if (auto sender = kept.second.lock(); sender && kept.first == responder_->generation())
            return sender;
        auto sender = std::make_shared<PageChannel>(responder_->window(), responder_->generation(), id);
        kept = {responder_->generation(), sender};
        return sender;
    }
    void resolve(std::string json) override { responder_->answer(true, std::move(json)); }
    void reject(std::string json) override { responder_->answer(false, std::move(json)); }

private:
    std::shared_ptr<Responder> responder_;
    std::string operation_;
    std::string args_;
    CallScopes scopes_;
    std::set<std::uint64_t> channels_;
};

void collect_channels(const nlohmann::json& value, std::set<std::uint64_t>& out) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        constexpr std::string_view prefix = "__CHANNEL__:";
        if (text.starts_with(prefix)) {
            try {
                std::size_t used = 0;
                const auto id = std::stoull(text.substr(prefix.size()), &used);
                if (used == text.size() - prefix.size())
                    out.insert(id);
            } catch (const std::exception&) {
            }
        }
    } else if (value.is_object() || value.is_array()) {
        for (const auto& item : value)
            collect_channels(item, out);
    }
}

using WeakWindow = std::weak_ptr<detail::WindowState>;

template <class Callback>
void connect(gpointer instance, const char* signal, Callback callback, const std::shared_ptr<detail::WindowState>& state) {
    g_signal_connect_data(instance, signal, G_CALLBACK(callback), new WeakWindow(state),
                          [](gpointer data, GClosure*) { delete static_cast<WeakWindow*>(data); }, GConnectFlags(0));
}

std::shared_ptr<Window> find_window(App::Impl& impl, const std::shared_ptr<detail::WindowState>& state) {
    auto found = impl.windows.find(state->label);
    return found != impl.windows.end() && found->second->state() == state ? found->second : nullptr;
}

std::shared_ptr<detail::WindowState> window_of_view(WebKitWebView* view) {
    auto* weak = static_cast<WeakWindow*>(g_object_get_data(G_OBJECT(view), "zr-window"));
    return weak ? weak->lock() : nullptr;
}

void finish_with(WebKitURISchemeRequest* request, int status, const std::string& content_type,
                 std::vector<std::uint8_t> body, const std::vector<std::pair<std::string, std::string>>& headers) {
    auto* bytes_vector = new std::vector<std::uint8_t>(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(bytes_vector->data(), bytes_vector->size(),
                                               [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); },
                                               bytes_vector);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : headers)
        soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, soup_headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// The scheme handlers hold their application weakly: a window left open may ask for a page
// after its application has gone, and is then refused.
App::Impl* scheme_owner(WebKitURISchemeRequest* request, gpointer data, std::shared_ptr<App>& keep) {
    keep = static_cast<std::weak_ptr<App>*>(data)->lock();
    if (!keep) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CLOSED, "the application has ended");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return nullptr;
    }
    return &keep->impl();
}

// Gives a page request its answer, on the main thread: the window's hook sees it first.
void answer_page_request(WebKitURISchemeRequest* request, AssetResponse answer) {
    PageResponse page{answer.served_path, answer.content_type, answer.content_security_policy};
    if (auto window = window_of_view(webkit_uri_scheme_request_get_web_view(request)); window && window->response_hook)
        window->response_hook(page);
    std::vector<std::pair<std::string, std::string>> headers;
    if (page.content_security_policy)
        headers.emplace_back("Content-Security-Policy", *page.content_security_policy);
    headers.emplace_back("Access-Control-Allow-Origin", std::string(kPageOrigin));
    finish_with(request, answer.status, page.content_type, std::move(answer.body), headers);
}

void serve_page(WebKitURISchemeRequest* request, gpointer data) {
    std::shared_ptr<App> keep;
    auto* impl = scheme_owner(request, data, keep);
    if (!impl)
        return;
    const char* host_text = nullptr;
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
    std::string path;
    if (uri) {
        host_text = g_uri_get_host(uri);
        path = g_uri_get_path(uri);
    }
    const bool local_host = host_text && std::string_view(host_text) == "localhost";
    if (uri)
        g_uri_unref(uri);
    if (!local_host) {
        const std::string text = "unknown host";
        finish_with(request, 404, "text/plain", {text.begin(), text.end()}, {});
        return;
    }
    // A window's document marks when its web process has started and begins the page's load.
    if (path.empty() || path == "/" || path.ends_with(".html"))
        ZR_DEBUG(kTarget, "a page asked for its document", {"path", path});
    // A page's first requests were answered ahead, while its web process started.
    if (auto ready = impl->prepared->take(path)) {
        answer_page_request(request, std::move(*ready));
        return;
    }
    // Decompressing runs on the blocking pool, so that a page's modules unpack side by side
    // and the main thread stays free; the window's hook and the answer run on the main thread.
    // The work holds what it reads: a late request may still be served after the application
    // has gone.
    g_object_ref(request);
    impl->owner->run_blocking([serving = impl->serving, request, path] {
        auto answer = std::make_shared<AssetResponse>(
            serve_request(serving->assets, path, serving->csp, serving->fixed_csp_directives));
        post_main([request, answer] {
            answer_page_request(request, std::move(*answer));
            g_object_unref(request);
        });
    });
}

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
    std::shared_ptr<App> keep;
    auto* impl = scheme_owner(request, data, keep);
    if (!impl)
        return;
    auto refuse = [&](int status, const char* why, const std::string& path) {
        ZR_WARN(kTarget, "asset request refused", {"reason", why}, {"path", path});
        const std::string text = why;
        finish_with(request, status, "text/plain", {text.begin(), text.end()}, {});
    };
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
    if (!uri)
        return refuse(400, "bad address", "");
    const std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    char* decoded = g_uri_unescape_string(g_uri_get_path(uri), nullptr);
    g_uri_unref(uri);
    std::string path = decoded ? decoded : "";
    g_free(decoded);
    if (host != "localhost")
        return refuse(404, "unknown host", path);
    if (path.starts_with("//"))
        path.erase(0, 1);
    const std::filesystem::path file(path);
    if (!file.is_absolute())
        return refuse(403, "not an absolute path", path);
    for (const auto& part : file)
        if (part == "..")
            return refuse(403, "path leaves its folder", path);
    if (!impl->owner->asset_allowed(file))
        return refuse(403, "outside the asset scope", path);
    // Pictures can be large: the file is read away from the main thread.
    g_object_ref(request);
    impl->owner->run_blocking([request, file] {
        std::error_code error;
        const auto canonical = std::filesystem::canonical(file, error);
        std::ifstream in(canonical, std::ios::binary);
        std::optional<std::vector<std::uint8_t>> body;
        if (!error && in)
            body.emplace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        post_main([request, canonical, body = std::move(body)]() mutable {
            if (!body) {
                const std::string text = "not found";
                finish_with(request, 404, "text/plain", {text.begin(), text.end()}, {});
            } else {
                auto type = sniff_content_type(*body);
                finish_with(request, 200, type ? *type : content_type_for_extension(canonical.string()),
                            std::move(*body), {});
            }
            g_object_unref(request);
        });
    });
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    auto state = static_cast<WeakWindow*>(data)->lock();
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || !state)
        return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string_view target = uri ? uri : "";
    const bool allowed = state->navigation_guard ? state->navigation_guard(target) : is_local_page(target);
    if (!allowed) {
        ZR_WARN(kTarget, "navigation refused", {"window", state->label}, {"url", std::string(target)});
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

// Probed once: whether the web views draw through a graphics device.
bool drawing_on_gpu() {
    static const bool gpu = gpu_present();
    return gpu;
}

// Without a graphics device the web process gets the DMA-BUF renderer's buffers from software
// GL, which only slows its start; turning the renderer off must happen before the first web
// context. A value set from outside is kept.
void software_rendering_for_context() {
    if (!drawing_on_gpu())
        g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

// With the DMA-BUF renderer off, this WebKitGTK ends the whole launcher with a segmentation fault
// in its UI process as soon as a page starts a view transition (document.startViewTransition).
// Pages then go without them: they test for the call and make their change at once instead.
void software_rendering_for_view(WebKitSettings* settings) {
    if (drawing_on_gpu())
        return;
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (std::string_view(webkit_feature_get_identifier(feature)).starts_with("ViewTransition"))
            webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
    webkit_feature_list_unref(features);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto state = static_cast<WeakWindow*>(data)->lock();
    if (!state)
        return;
    if (event == WEBKIT_LOAD_COMMITTED) {
        ++state->generation;
        state->page_listeners.clear();
        state->plugin_channels.clear();
    } else if (event == WEBKIT_LOAD_FINISHED) {
        auto callbacks = state->load_finished;
        for (auto& callback : callbacks)
            callback();
    }
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
    auto state = static_cast<WeakWindow*>(data)->lock();
    PermissionKind kind = PermissionKind::Other;
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        if (webkit_user_media_permission_is_for_display_device(media))
            kind = PermissionKind::Display;
        else if (webkit_user_media_permission_is_for_video_device(media))
            kind = PermissionKind::Camera;
        else
            kind = PermissionKind::Microphone;
    } else if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
        kind = PermissionKind::Notification;
    } else if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
        kind = PermissionKind::Geolocation;
    }
    const bool allow = state && state->permission_decider && state->permission_decider(kind);
    if (allow)
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    return TRUE;
}

}  // namespace

std::string json_string(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool valid_event_name(std::string_view name) {
    if (name.empty())
        return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '/' || c == ':' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// ---- App ----

App::App(AppSetup setup) : impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
    impl_->setup = std::move(setup);
    if (!impl_->setup.authority)
        impl_->setup.authority = std::make_shared<CallAuthority>();
    for (const auto& folder : impl_->setup.settings.asset_scope)
        impl_->scope.push_back({folder, true});
    impl_->serving = std::make_shared<const Impl::PageServing>(
        Impl::PageServing{impl_->setup.assets, impl_->setup.settings.csp, impl_->setup.settings.fixed_csp_directives});
}

App::~App() {
    if (impl_->context)
        g_object_unref(impl_->context);
}

std::shared_ptr<App> App::create(AppSetup setup, std::string* error) {
    if (!gtk_init_check(nullptr, nullptr)) {
        if (error)
            *error = "no display to open windows on";
        return nullptr;
    }
    g_main_thread = std::this_thread::get_id();
    std::shared_ptr<App> app(new App(std::move(setup)));
    auto& impl = *app->impl_;
    const std::string identifier = impl.setup.identity.identifier.empty() ? "zr-shell" : impl.setup.identity.identifier;
    const auto data_dir = std::filesystem::path(g_get_user_data_dir()) / identifier / "webview";
    const auto cache_dir = std::filesystem::path(g_get_user_cache_dir()) / identifier / "webview";
    software_rendering_for_context();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    impl.context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    const auto forget = [](gpointer data) { delete static_cast<std::weak_ptr<App>*>(data); };
    webkit_web_context_register_uri_scheme(impl.context, "zr", serve_page, new std::weak_ptr<App>(app), forget);
    webkit_web_context_register_uri_scheme(impl.context, "asset", serve_asset, new std::weak_ptr<App>(app), forget);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(impl.context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "zr");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "zr");
    webkit_security_manager_register_uri_scheme_as_secure(security, "asset");
    impl.register_core_operations();
    std::error_code ignored;
    impl.executable = std::filesystem::read_symlink("/proc/self/exe", ignored);
    g_current = app;
    return app;
}

std::shared_ptr<App> App::current() { return g_current.lock(); }

const AppIdentity& App::identity() const { return impl_->setup.identity; }
const ShellSettings& App::settings() const { return impl_->setup.settings; }
const StoredAssets& App::assets() const { return impl_->setup.assets; }
const CallAuthority& App::authority() const { return *impl_->setup.authority; }
const std::optional<WindowIcon>& App::window_icon() const { return impl_->setup.window_icon; }

void App::set_invoke_handler(InvokeHandler handler) { impl_->invoke_handler = std::move(handler); }
void App::set_window_event_handler(std::function<void(Window&, WindowEvent&)> handler) {
    impl_->window_event_handler = std::move(handler);
}
void App::add_window_event_observer(std::function<void(Window&, const WindowEvent&)> observer) {
    impl_->window_event_observers.push_back(std::move(observer));
}
void App::add_init_script(std::string plugin, std::string script) {
    impl_->init_scripts.emplace_back(std::move(plugin), std::move(script));
}
void App::on_teardown(std::function<void()> callback) { impl_->teardown.push_back(std::move(callback)); }
void App::on_window_created(std::function<void(Window&, const WindowSpec&)> callback) {
    impl_->created_observers.push_back(std::move(callback));
}
void App::register_group(std::string group) { impl_->groups[std::move(group)]; }
void App::register_operation(std::string group, std::string operation, Operation op) {
    impl_->groups[std::move(group)][std::move(operation)] = std::move(op);
}

bool App::on_main_thread() { return std::this_thread::get_id() == g_main_thread; }

void App::run_on_main(std::function<void()> work) { post_main(std::move(work)); }

void App::run_on_main_and_wait(const std::function<void()>& work) {
    if (on_main_thread()) {
        work();
        return;
    }
    std::mutex mutex;
    std::condition_variable done_signal;
    bool done = false;
    post_main([&] {
        work();
        std::lock_guard lock(mutex);
        done = true;
        done_signal.notify_all();
    });
    std::unique_lock lock(mutex);
    done_signal.wait(lock, [&] { return done; });
}

bool App::set_runtime(std::function<void(std::function<void()>)> post) {
    std::lock_guard lock(g_runtime_mutex);
    if (g_runtime_post || !post)
        return false;
    g_runtime_post = std::move(post);
    return true;
}

void App::run_on_runtime(std::function<void()> work) {
    std::function<void(std::function<void()>)> post;
    {
        std::lock_guard lock(g_runtime_mutex);
        post = g_runtime_post;
    }
    if (post) {
        post(std::move(work));
        return;
    }
    // Without a runtime (tests of the shell alone) the work gets a thread of its own.
    std::thread(std::move(work)).detach();
}

bool App::set_blocking_runtime(std::function<void(std::function<void()>)> post) {
    std::lock_guard lock(g_runtime_mutex);
    if (g_blocking_post || !post)
        return false;
    g_blocking_post = std::move(post);
    return true;
}

void App::run_blocking(std::function<void()> work) {
    std::function<void(std::function<void()>)> post;
    {
        std::lock_guard lock(g_runtime_mutex);
        post = g_blocking_post;
    }
    if (post)
        post(std::move(work));
    else
        std::thread(std::move(work)).detach();
}

// ---- events ----

App::ListenerId App::listen(std::string event, std::function<void(const std::string&)> handler) {
    std::lock_guard lock(impl_->listeners_mutex);
    const auto id = impl_->next_native_listener++;
    impl_->native_listeners[id] = {std::move(event), std::move(handler)};
    return id;
}

void App::unlisten(ListenerId id) {
    std::lock_guard lock(impl_->listeners_mutex);
    impl_->native_listeners.erase(id);
}

void App::Impl::deliver_to_page(detail::WindowState& window, std::string_view event, const std::string& payload) {
    if (!window.alive || !window.view)
        return;
    for (const auto& [listener, entry] : window.page_listeners) {
        if (entry.first != event)
            continue;
        const std::string script = "window.__ZR_INTERNALS__&&window.__ZR_INTERNALS__.runCallback(" +
                                   std::to_string(entry.second) + ",{\"event\":" + json_string(event) +
                                   ",\"id\":" + std::to_string(listener) + ",\"payload\":" + payload + "})";
        webkit_web_view_evaluate_javascript(window.view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
}

bool App::emit(std::string_view event, std::string payload_json) {
    if (!valid_event_name(event))
        return false;
    if (payload_json.empty())
        payload_json = "null";
    std::vector<std::function<void(const std::string&)>> handlers;
    {
        std::lock_guard lock(impl_->listeners_mutex);
        for (const auto& [id, listener] : impl_->native_listeners)
            if (listener.event == event)
                handlers.push_back(listener.handler);
    }
    auto self = shared_from_this();
    post_main([self, event = std::string(event), payload = std::move(payload_json), handlers = std::move(handlers)] {
        for (const auto& handler : handlers)
            handler(payload);
        for (const auto& [label, window] : self->impl_->windows)
            self->impl_->deliver_to_page(*window->state(), event, payload);
    });
    return true;
}

bool App::emit_to(std::string_view label, std::string_view event, std::string payload_json) {
    if (!valid_event_name(event))
        return false;
    if (payload_json.empty())
        payload_json = "null";
    auto self = shared_from_this();
    post_main([self, label = std::string(label), event = std::string(event), payload = std::move(payload_json)] {
        if (auto window = self->window(label))
            self->impl_->deliver_to_page(*window->state(), event, payload);
    });
    return true;
}

// ---- asset scope ----

void App::allow_asset_directory(const std::filesystem::path& folder, bool recursive) {
    std::lock_guard lock(impl_->scope_mutex);
    impl_->scope.push_back({folder, recursive});
}

bool App::asset_allowed(const std::filesystem::path& file) const {
    std::error_code error;
    const auto canonical = std::filesystem::canonical(file, error);
    if (error)
        return false;
    std::lock_guard lock(impl_->scope_mutex);
    for (const auto& entry : impl_->scope) {
        const auto folder = std::filesystem::weakly_canonical(entry.folder, error);
        if (error)
            continue;
        const auto parent = canonical.parent_path();
        if (!entry.recursive) {
            if (parent == folder)
                return true;
            continue;
        }
        auto relative = canonical.lexically_relative(folder);
        if (!relative.empty() && *relative.begin() != ".." && relative != ".")
            return true;
    }
    return false;
}

// ---- page calls ----

void App::Impl::handle_message(const std::shared_ptr<detail::WindowState>& window, JSCValue* value,
                               WebKitScriptMessageReply* reply) {
    auto responder = std::make_shared<Responder>(window, reply, jsc_value_get_context(value));
    if (!jsc_value_is_string(value))
        return responder->answer(false, json_string("the page's message is not text"));
    char* raw = jsc_value_to_string(value);
    auto message = read_page_message(raw ? std::string_view(raw) : std::string_view());
    g_free(raw);
    if (!message)
        return responder->answer(false, json_string(message.error()));
    const std::string& command = message->command;

    const char* uri = webkit_web_view_get_uri(window->view);
    const PageOrigin origin = uri && is_local_page(uri) ? PageOrigin::local_page() : PageOrigin::remote(uri ? uri : "");
    auto decision = setup.authority->decide(command, window->label, window->label, origin);
    if (!decision.allowed) {
        ZR_DEBUG(kTarget, "page call refused", {"command", command}, {"window", window->label});
        return responder->answer(false, json_string(not_allowed_message(command)));
    }
    // The arguments go on as the page wrote them: the command's strict reader must see a
    // repeated key, and values it keeps whole must keep their key order.
    std::string args_text = std::move(message->args_json);
    std::set<std::uint64_t> channels;
    if (args_text.find("__CHANNEL__:") != std::string::npos) {
        try {
            collect_channels(nlohmann::json::parse(args_text), channels);
        } catch (const std::exception&) {
        }
    }
    if (command.starts_with("plugin:")) {
        dispatch_plugin(window, std::make_shared<PagePluginCall>(responder, command, std::move(args_text),
                                                                 std::move(decision.scopes), std::move(channels)));
        return;
    }
    if (!invoke_handler)
        return responder->answer(false, json_string("command " + command + " not found"));
    auto call = std::make_shared<PageInvoke>(responder, command, std::move(args_text), std::move(channels));
    try {
        invoke_handler(call);
    } catch (const std::exception& e) {
        ZR_ERROR(kTarget, "the command handler panicked", {"command", command}, {"panic", e.what()});
        call->reject(json_string("the command failed unexpectedly"));
    }
}

void App::Impl::dispatch_plugin(const std::shared_ptr<detail::WindowState>&, std::shared_ptr<PluginCall> call) {
    const std::string_view name = call->operation();
    const auto bar = name.find('|');
    const std::string group(name.substr(7, bar == std::string_view::npos ? std::string_view::npos : bar - 7));
    const std::string operation(bar == std::string_view::npos ? std::string_view{} : name.substr(bar + 1));
    auto found_group = groups.find(group);
    if (found_group == groups.end())
        return call->reject(json_string("plugin " + group + " not found"));
    auto found = found_group->second.find(operation);
    if (found == found_group->second.end())
        return call->reject(json_string("Command " + operation + " not found"));
    try {
        found->second(call);
    } catch (const std::exception& e) {
        ZR_ERROR(kTarget, "a shell operation panicked", {"operation", std::string(name)}, {"panic", e.what()});
        call->reject(json_string(e.what()));
    }
}

// ---- windows ----

namespace {

void on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto state = static_cast<WeakWindow*>(data)->lock();
    auto app = state ? state->app.lock() : nullptr;
    if (!app) {
        JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), R"({"ok":false,"value":"window closed"})");
        webkit_script_message_reply_return_value(reply, answer);
        g_object_unref(answer);
        return;
    }
    app->impl().handle_message(state, value, reply);
}

gboolean on_script_message_with_reply(WebKitUserContentManager* manager, JSCValue* value,
                                      WebKitScriptMessageReply* reply, gpointer data) {
    on_script_message(manager, value, reply, data);
    return TRUE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto state = static_cast<WeakWindow*>(data)->lock();
    auto app = state ? state->app.lock() : nullptr;
    if (!app)
        return FALSE;
    auto window = find_window(app->impl(), state);
    if (!window)
        return FALSE;
    WindowEvent event{WindowEventKind::CloseRequested};
    app->impl().emit_window_event(*window, event);
    return event.close_prevented ? TRUE : FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
    auto state = static_cast<WeakWindow*>(data)->lock();
    if (!state || !state->alive)
        return;
    state->alive = false;
    auto app = state->app.lock();
    state->view = nullptr;
    state->window = nullptr;
    if (!app)
        return;
    auto& impl = app->impl();
    auto window = find_window(impl, state);
    if (window) {
        WindowEvent event{WindowEventKind::Destroyed};
        impl.emit_window_event(*window, event);
        impl.windows.erase(state->label);
    }
    if (impl.windows.empty() && impl.loop)
        app->exit(0);
}

gboolean on_focus(GtkWidget*, GdkEventFocus* focus, gpointer data) {
    auto state = static_cast<WeakWindow*>(data)->lock();
    auto app = state ? state->app.lock() : nullptr;
    if (!app)
        return FALSE;
    state->focused = focus->in;
    if (auto window = find_window(app->impl(), state)) {
        WindowEvent event{focus->in ? WindowEventKind::Focused : WindowEventKind::Unfocused};
        app->impl().emit_window_event(*window, event);
        app->impl().deliver_to_page(*state, "zr://focus", focus->in ? "true" : "false");
    }
    return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto state = static_cast<WeakWindow*>(data)->lock();
    if (!state)
        return FALSE;
    state->minimized = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    state->maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
    state->fullscreen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
    return FALSE;
}

gboolean on_configure(GtkWidget* widget, GdkEventConfigure* configure, gpointer data) {
    auto state = static_cast<WeakWindow*>(data)->lock();
    auto app = state ? state->app.lock() : nullptr;
    if (!app)
        return FALSE;
    const int scale = gtk_widget_get_scale_factor(widget);
    const PhysicalSize size{static_cast<std::uint32_t>(configure->width * scale),
                            static_cast<std::uint32_t>(configure->height * scale)};
    if (size != state->last_size) {
        state->last_size = size;
        if (auto window = find_window(app->impl(), state)) {
            WindowEvent event{WindowEventKind::Resized};
            event.size = size;
            app->impl().emit_window_event(*window, event);
            app->impl().deliver_to_page(*state, "zr://resize",
                                        "{\"width\":" + std::to_string(size.width) + ",\"height\":" +
                                            std::to_string(size.height) + "}");
        }
    }
    return FALSE;
}

// A drag over a web view, kept on the drag's context: what the page was told of its files and
// whether the pointer is inside the view now. The same drag can leave and come back.
struct DragSeen {
    std::string enter_json;         // empty until the dragged data has arrived
    std::vector<std::string> uris;  // the dragged data as it arrived
    bool inside = false;
    bool dropped = false;
    bool delivered = false;  // the drop went to the page
    int x = -1, y = -1;
};

DragSeen& drag_seen(GdkDragContext* context) {
    auto* seen = static_cast<DragSeen*>(g_object_get_data(G_OBJECT(context), "zr-drag"));
    if (!seen) {
        seen = new DragSeen;
        g_object_set_data_full(G_OBJECT(context), "zr-drag", seen,
                               [](gpointer data) { delete static_cast<DragSeen*>(data); });
    }
    return *seen;
}

// The drop of a drag whose paths the page knows: the window's listeners and the page are told.
void deliver_drop(App& app, const std::shared_ptr<detail::WindowState>& state, DragSeen& seen, DragPayload payload, int x, int y) {
    seen.delivered = true;
    seen.dropped = false;
    seen.enter_json.clear();
    WindowEvent event{WindowEventKind::DragDrop};
    event.paths = std::move(payload.paths);
    event.position = {x, y};
    if (auto window = find_window(app.impl(), state))
        app.impl().emit_window_event(*window, event);
    app.impl().deliver_to_page(*state, "zr://drag-drop", payload.json);
}

// The web view asks for the dragged data while a drag moves over it, and may ask again on the
// drop: the first answer of a drag announces its paths, and the drop delivers them, from the
// answer after the drop or, when none comes, from the first.
void on_drag_data(GtkWidget*, GdkDragContext* context, gint x, gint y, GtkSelectionData* selection, guint, guint,
                  gpointer data) {
    auto state = static_cast<WeakWindow*>(data)->lock();
    auto app = state ? state->app.lock() : nullptr;
    if (!app || !selection)
        return;
    DragSeen& seen = drag_seen(context);
    if (seen.delivered || (!seen.dropped && !seen.enter_json.empty()))
        return;
    gchar** uris = gtk_selection_data_get_uris(selection);
    if (!uris)
        return;
    std::vector<std::string> list;
    for (gchar** uri = uris; *uri; ++uri)
        list.emplace_back(*uri);
    g_strfreev(uris);
    auto payload = drag_payload(list, x, y);
    if (!payload)
        return;
    if (!seen.dropped) {
        seen.enter_json = payload->json;
        seen.uris = std::move(list);
        seen.inside = true;
        seen.x = x;
        seen.y = y;
        app->impl().deliver_to_page(*state, "zr://drag-enter", payload->json);
        return;
    }
    deliver_drop(*app, state, seen, std::move(*payload), x, y);
}

// The pointer moves with a drag over the view: a drag that came back after leaving is announced
// again, and each new position is told while the page knows the files.
gboolean on_drag_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint, gpointer data) {
    auto state = static_cast<WeakWindow*>(data)->lock();
    auto app = state ? state->app.lock() : nullptr;
    if (!app)
        return FALSE;
    DragSeen& seen = drag_seen(context);
    if (seen.enter_json.empty() || seen.dropped)
        return FALSE;  // the web view goes on with its own handling
    if (!seen.inside) {
        seen.inside = true;
        app->impl().deliver_to_page(*state, "zr://drag-enter", seen.enter_json);
    }
    if (x != seen.x || y != seen.y) {
        seen.x = x;
        seen.y = y;
        app->impl().deliver_to_page(*state, "zr://drag-over", drag_position_json(x, y));
    }
    return FALSE;
}

gboolean on_drag_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint, gpointer data) {
    DragSeen& seen = drag_seen(context);
    seen.dropped = true;
    // The web view keeps the data it was given while the drag moved and asks no more: the drop
    // is delivered from that data. Without any yet, the answer to the drop's own request does.
    auto state = static_cast<WeakWindow*>(data)->lock();
    auto app = state ? state->app.lock() : nullptr;
    if (app && !seen.uris.empty() && !seen.delivered) {
        if (auto payload = drag_payload(seen.uris, x, y))
            deliver_drop(*app, state, seen, std::move(*payload), x, y);
    }
    return FALSE;  // the web view goes on with its own handling
}

// Also comes just before a drop; the drop's own event follows it.
void on_drag_leave(GtkWidget*, GdkDragContext* context, guint, gpointer data) {
    auto state = static_cast<WeakWindow*>(data)->lock();
    auto app = state ? state->app.lock() : nullptr;
    DragSeen& seen = drag_seen(context);
    if (app && seen.inside) {
        seen.inside = false;
        app->impl().deliver_to_page(*state, "zr://drag-leave", "null");
    }
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

void App::Impl::emit_window_event(Window& window, WindowEvent& event) {
    for (const auto& observer : window_event_observers)
        observer(window, event);
    if (!window_event_handler)
        return;
    try {
        window_event_handler(window, event);
    } catch (const std::exception& e) {
        ZR_ERROR(kTarget, "the window-event handler panicked", {"window", window.label()}, {"panic", e.what()});
    }
}

void App::Impl::tear_down() {
    if (torn_down)
        return;
    torn_down = true;
    for (auto it = teardown.rbegin(); it != teardown.rend(); ++it) {
        try {
            (*it)();
        } catch (const std::exception& e) {
            ZR_ERROR(kTarget, "teardown work failed", {"error", e.what()});
        }
    }
}

std::shared_ptr<Window> App::create_window(const WindowSpec& spec, std::string* error) {
    auto& impl = *impl_;
    if (impl.windows.contains(spec.label)) {
        if (error)
            *error = "a window labelled " + spec.label + " already exists";
        return nullptr;
    }
    auto state = std::make_shared<detail::WindowState>();
    state->label = spec.label;
    state->app = weak_from_this();

    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* gtk_window = GTK_WINDOW(widget);
    state->window = gtk_window;
    gtk_window_set_title(gtk_window, spec.title.c_str());
    gtk_window_set_default_size(gtk_window, static_cast<int>(spec.width), static_cast<int>(spec.height));
    GdkGeometry geometry{};
    int hints = 0;
    if (spec.min_width || spec.min_height) {
        geometry.min_width = static_cast<int>(spec.min_width.value_or(0));
        geometry.min_height = static_cast<int>(spec.min_height.value_or(0));
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (spec.max_width || spec.max_height) {
        geometry.max_width = static_cast<int>(spec.max_width.value_or(G_MAXINT16));
        geometry.max_height = static_cast<int>(spec.max_height.value_or(G_MAXINT16));
        hints |= GDK_HINT_MAX_SIZE;
    }
    if (hints)
        gtk_window_set_geometry_hints(gtk_window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
    gtk_window_set_resizable(gtk_window, spec.resizable);
    gtk_window_set_decorated(gtk_window, spec.decorations);
    gtk_window_set_deletable(gtk_window, spec.closable);
    gtk_window_set_keep_above(gtk_window, spec.always_on_top);
    state->always_on_top = spec.always_on_top;
    gtk_window_set_keep_below(gtk_window, spec.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(gtk_window, spec.skip_taskbar);
    gtk_window_set_skip_pager_hint(gtk_window, spec.skip_taskbar);
    gtk_window_set_focus_on_map(gtk_window, spec.focus);
    gtk_window_set_accept_focus(gtk_window, spec.focusable);
    if (spec.visible_on_all_workspaces)
        gtk_window_stick(gtk_window);
    if (spec.center)
        gtk_window_set_position(gtk_window, GTK_WIN_POS_CENTER);
    else if (spec.x && spec.y)
        gtk_window_move(gtk_window, static_cast<int>(*spec.x), static_cast<int>(*spec.y));
    if (const auto& icon = impl.setup.window_icon; icon && icon->rgba.size() >= std::size_t{icon->width} * icon->height * 4) {
        GBytes* bytes = g_bytes_new_static(icon->rgba.data(), icon->rgba.size());
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon->width),
                                                      static_cast<int>(icon->height), static_cast<int>(icon->width * 4));
        gtk_window_set_icon(gtk_window, pixbuf);
        g_object_unref(pixbuf);
        g_bytes_unref(bytes);
    }

    state->content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(state->content, "zr_ipc", nullptr);
    connect(state->content, "script-message-with-reply-received::zr_ipc", on_script_message_with_reply, state);
    const nlohmann::json metadata = {{"currentWindow", {{"label", spec.label}}},
                                     {"currentWebview", {{"label", spec.label}, {"windowLabel", spec.label}}}};
    const std::string bridge = replace_all(zr_shell_bridge_script, "__ZR_METADATA__", metadata.dump());
    std::vector<std::string> scripts{bridge};
    for (const auto& [plugin, script] : impl.init_scripts)
        scripts.push_back(script);
    for (const auto& script : scripts) {
        WebKitUserScript* user_script =
            webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(state->content, user_script);
        webkit_user_script_unref(user_script);
    }

    state->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", impl.context,
                                               "user-content-manager", state->content, nullptr));
    g_object_unref(state->content);
    g_object_set_data_full(G_OBJECT(state->view), "zr-window", new WeakWindow(state),
                           [](gpointer data) { delete static_cast<WeakWindow*>(data); });
    WebKitSettings* settings = webkit_web_view_get_settings(state->view);
    webkit_settings_set_enable_developer_extras(settings, spec.devtools.value_or(impl.setup.devtools));
    webkit_settings_set_enable_javascript(settings, !spec.javascript_disabled);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    software_rendering_for_view(settings);
    if (g_getenv("ZR_SHELL_PAGE_CONSOLE"))
        webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    if (spec.user_agent)
        webkit_settings_set_user_agent(settings, spec.user_agent->c_str());
    if (spec.background_color) {
        const auto& c = *spec.background_color;
        GdkRGBA rgba{c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0};
        webkit_web_view_set_background_color(state->view, &rgba);
        GtkCssProvider* css = gtk_css_provider_new();
        const std::string rule = "window { background-color: rgba(" + std::to_string(c.red) + "," +
                                 std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
                                 std::to_string(c.alpha / 255.0) + "); }";
        gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
        gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(css);
    }
    gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(state->view));

    connect(state->view, "decide-policy", on_decide_policy, state);
    connect(state->view, "load-changed", on_load_changed, state);
    connect(state->view, "permission-request", on_permission_request, state);
    if (spec.drag_drop) {
        connect(state->view, "drag-data-received", on_drag_data, state);
        connect(state->view, "drag-motion", on_drag_motion, state);
        connect(state->view, "drag-drop", on_drag_drop, state);
        connect(state->view, "drag-leave", on_drag_leave, state);
    }
    connect(widget, "delete-event", on_delete, state);
    connect(widget, "destroy", on_destroy, state);
    connect(widget, "focus-in-event", on_focus, state);
    connect(widget, "focus-out-event", on_focus, state);
    connect(widget, "window-state-event", on_window_state, state);
    connect(widget, "configure-event", on_configure, state);

    auto window = std::make_shared<Window>(state);
    impl.windows[spec.label] = window;

    std::string url = spec.url;
    if (url.find("://") == std::string::npos)
        url = std::string(kPageOrigin) + "/" + (url.starts_with('/') ? url.substr(1) : url);
    // The page and the files it names are unpacked while the web process starts.
    if (url.starts_with(std::string(kPageOrigin) + "/")) {
        std::string page_path = url.substr(kPageOrigin.size());
        page_path = page_path.substr(0, page_path.find_first_of("?#"));
        run_blocking([serving = impl.serving, prepared = impl.prepared, page_path] {
            prepared->prepare(serving->assets, page_path, serving->csp, serving->fixed_csp_directives);
        });
    }
    webkit_web_view_load_uri(state->view, url.c_str());
    gtk_widget_show(GTK_WIDGET(state->view));
    for (const auto& observer : impl.created_observers)
        observer(*window, spec);
    if (spec.maximized)
        gtk_window_maximize(gtk_window);
    if (spec.fullscreen)
        gtk_window_fullscreen(gtk_window);
    if (spec.visible)
        gtk_widget_show(widget);
    return window;
}

std::shared_ptr<Window> App::create_window_and_wait(const WindowSpec& spec, std::string* error) {
    std::shared_ptr<Window> window;
    std::string failure;
    run_on_main_and_wait([&] { window = create_window(spec, &failure); });
    if (!window && error)
        *error = failure;
    return window;
}

std::shared_ptr<Window> App::window(std::string_view label) const {
    auto found = impl_->windows.find(label);
    return found == impl_->windows.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<Window>> App::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (const auto& [label, window] : impl_->windows)
        out.push_back(window);
    return out;
}

int App::run(std::function<std::optional<std::string>(App&)> setup) {
    auto& impl = *impl_;
    for (const auto& spec : impl.setup.settings.windows) {
        if (!spec.create)
            continue;
        std::string error;
        if (!create_window(spec, &error)) {
            ZR_ERROR(kTarget, "a configured window did not open", {"window", spec.label}, {"error", error});
            return 101;
        }
    }
    impl.loop = g_main_loop_new(nullptr, FALSE);
    if (setup) {
        if (auto failure = setup(*this)) {
            std::fprintf(stderr, "Failed to setup app: %s\n", failure->c_str());
            impl.tear_down();
            return 101;
        }
    }
    if (!impl.torn_down)
        g_main_loop_run(impl.loop);
    impl.tear_down();
    g_main_loop_unref(impl.loop);
    impl.loop = nullptr;
    return impl.exit_code;
}

void App::exit(int code) {
    auto self = shared_from_this();
    post_main([self, code] {
        self->impl_->exit_code = code;
        self->impl_->tear_down();
        if (self->impl_->loop)
            g_main_loop_quit(self->impl_->loop);
    });
}

void App::relaunch() {
    run_on_main_and_wait([this] { impl_->tear_down(); });
    auto args = self_arguments();
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The file at the path we started from, which an update may have replaced; the running
    // image's own inode only when that path is gone.
    if (!impl_->executable.empty())
        ::execv(impl_->executable.c_str(), argv.data());
    ::execv("/proc/self/exe", argv.data());
    std::fprintf(stderr, "relaunch failed: %s\n", std::strerror(errno));
    std::_Exit(1);
}

}  // namespace zr_shell

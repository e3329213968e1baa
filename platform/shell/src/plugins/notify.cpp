#include "zr_shell/plugins/notify.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <map>
#include <mutex>

#include "../app_impl.hpp"
#include "../call_json.hpp"
#include "zr_json/json.hpp"
#include "zr_log/log.hpp"

namespace zr_shell::plugins {
namespace {

constexpr const char* kNotifyTarget = "zr_shell.notification";
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

}  // namespace

std::string escape_markup(std::string_view text) {
    gchar* escaped = g_markup_escape_text(text.data(), static_cast<gssize>(text.size()));
    std::string out = escaped;
    g_free(escaped);
    return out;
}

struct Notifications::State {
    std::string app_name;
    GDBusConnection* bus = nullptr;
    guint subscription = 0;
    std::mutex mutex;
    std::vector<std::uint32_t> ours;
    std::function<void(std::uint32_t)> on_click;

    ~State() {
        if (bus && subscription)
            g_dbus_connection_signal_unsubscribe(bus, subscription);
        if (bus)
            g_object_unref(bus);
    }
};

Notifications::Notifications(std::string app_name) : state_(std::make_shared<State>()) {
    state_->app_name = std::move(app_name);
    GError* error = nullptr;
    state_->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!state_->bus) {
        ZR_WARN(kNotifyTarget, "no session bus: notifications are off", {"error", error ? error->message : ""});
        g_clear_error(&error);
        return;
    }
    auto* weak = new std::weak_ptr<State>(state_);
    state_->subscription = g_dbus_connection_signal_subscribe(
        state_->bus, kService, kService, "ActionInvoked", kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           gpointer data) {
            auto state = static_cast<std::weak_ptr<State>*>(data)->lock();
            if (!state)
                return;
            guint32 id = 0;
            const gchar* action = nullptr;
            g_variant_get(parameters, "(u&s)", &id, &action);
            std::function<void(std::uint32_t)> handler;
            {
                std::lock_guard lock(state->mutex);
                if (std::find(state->ours.begin(), state->ours.end(), id) == state->ours.end())
                    return;
                handler = state->on_click;
            }
            if (handler)
                handler(id);
        },
        weak, [](gpointer data) { delete static_cast<std::weak_ptr<State>*>(data); });
}

void Notifications::show(const Notification& notification, std::function<void(std::optional<std::uint32_t>)> done) {
    if (!state_->bus) {
        if (done)
            done(std::nullopt);
        return;
    }
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", "");
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    if (notification.silent) {
        g_variant_builder_add(&hints, "{sv}", "transient", g_variant_new_boolean(FALSE));
        g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
        g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(0));
    }
    // Bodies carry other players' text: markup is escaped so that it shows as written.
    const std::string body = escape_markup(notification.body);
    GVariant* parameters = g_variant_new("(susssasa{sv}i)", state_->app_name.c_str(), notification.replaces, "",
                                         notification.title.c_str(), body.c_str(), &actions, &hints, -1);
    struct Pending {
        std::weak_ptr<State> state;
        std::function<void(std::optional<std::uint32_t>)> done;
    };
    g_dbus_connection_call(
        state_->bus, kService, kPath, kService, "Notify", parameters, G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
        5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
            GError* error = nullptr;
            GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
            std::optional<std::uint32_t> id;
            if (reply) {
                guint32 value = 0;
                g_variant_get(reply, "(u)", &value);
                g_variant_unref(reply);
                id = value;
                if (auto state = pending->state.lock()) {
                    std::lock_guard lock(state->mutex);
                    state->ours.push_back(value);
                    if (state->ours.size() > 256)
                        state->ours.erase(state->ours.begin());
                }
            } else {
                ZR_DEBUG(kNotifyTarget, "notification not shown", {"error", error ? error->message : ""});
                g_clear_error(&error);
            }
            if (pending->done)
                pending->done(id);
        },
        new Pending{state_, std::move(done)});
}

void Notifications::close(std::uint32_t id) {
    if (!state_->bus)
        return;
    g_dbus_connection_call(state_->bus, kService, kPath, kService, "CloseNotification", g_variant_new("(u)", id),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr, nullptr);
}

void Notifications::on_click(std::function<void(std::uint32_t)> handler) {
    std::lock_guard lock(state_->mutex);
    state_->on_click = std::move(handler);
}

void Notifications::attach(App& app) {
    auto self = shared_from_this();
    app.register_group("notification");
    auto notify = [self](std::shared_ptr<PluginCall> call) {
        auto args = detail::call_args(*call);
        const auto& options = args.contains("options") && args["options"].is_object() ? args["options"] : args;
        Notification notification;
        notification.title = options.value("title", "");
        notification.body = options.value("body", "");
        self->show(notification, [call](std::optional<std::uint32_t>) { call->resolve("null"); });
    };
    app.register_operation("notification", "notify", notify);
    app.register_operation("notification", "show", notify);
    for (const char* granted : {"is_permission_granted"})
        app.register_operation("notification", granted, [](std::shared_ptr<PluginCall> call) { call->resolve("true"); });
    for (const char* state : {"request_permission", "permission_state", "check_permissions"})
        app.register_operation("notification", state,
                               [](std::shared_ptr<PluginCall> call) { call->resolve("\"granted\""); });
    for (const char* quiet : {"batch", "cancel", "create_channel", "delete_channel", "register_action_types",
                              "register_listener", "remove_listener", "remove_active"})
        app.register_operation("notification", quiet, [](std::shared_ptr<PluginCall> call) { call->resolve("null"); });
    for (const char* list : {"get_active", "get_pending", "list_channels"})
        app.register_operation("notification", list, [](std::shared_ptr<PluginCall> call) { call->resolve("[]"); });
}

// ---- dialogs ----

namespace {

GtkWindow* parent_of(Window* window) {
    return window && window->alive() ? window->state()->window : nullptr;
}

}  // namespace

void message_dialog(Window* parent, const MessageRequest& request, std::function<void(bool)> done) {
    const GtkMessageType type = request.kind == MessageKind::Error     ? GTK_MESSAGE_ERROR
                                : request.kind == MessageKind::Warning ? GTK_MESSAGE_WARNING
                                                                       : GTK_MESSAGE_INFO;
    GtkWidget* dialog = gtk_message_dialog_new(parent_of(parent), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               type, GTK_BUTTONS_NONE, "%s", request.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
    const bool two = request.buttons != MessageButtons::Ok;
    if (two) {
        const char* cancel = request.buttons == MessageButtons::YesNo ? "_No" : "_Cancel";
        gtk_dialog_add_button(GTK_DIALOG(dialog), request.cancel_label ? request.cancel_label->c_str() : cancel,
                              GTK_RESPONSE_CANCEL);
    }
    const char* ok = request.buttons == MessageButtons::YesNo ? "_Yes" : "_OK";
    gtk_dialog_add_button(GTK_DIALOG(dialog), request.ok_label ? request.ok_label->c_str() : ok, GTK_RESPONSE_OK);
    auto* callback = new std::function<void(bool)>(std::move(done));
    g_signal_connect_data(
        dialog, "response",
        G_CALLBACK(+[](GtkDialog* self, gint response, gpointer data) {
            auto* fn = static_cast<std::function<void(bool)>*>(data);
            const bool confirmed = response == GTK_RESPONSE_OK;
            gtk_widget_destroy(GTK_WIDGET(self));
            if (*fn)
                (*fn)(confirmed);
        }),
        callback, [](gpointer data, GClosure*) { delete static_cast<std::function<void(bool)>*>(data); },
        GConnectFlags(0));
    gtk_widget_show(dialog);
}

namespace {

GtkFileChooserNative* chooser(Window* parent, const FileRequest& request, GtkFileChooserAction action) {
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(request.title.c_str(), parent_of(parent), action, nullptr, nullptr);
    GtkFileChooser* file_chooser = GTK_FILE_CHOOSER(native);
    gtk_file_chooser_set_select_multiple(file_chooser, request.multiple && action != GTK_FILE_CHOOSER_ACTION_SAVE);
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE)
        gtk_file_chooser_set_do_overwrite_confirmation(file_chooser, TRUE);
    for (const auto& filter : request.filters) {
        GtkFileFilter* gtk_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
        for (const auto& extension : filter.extensions)
            gtk_file_filter_add_pattern(gtk_filter, ("*." + extension).c_str());
        gtk_file_chooser_add_filter(file_chooser, gtk_filter);
    }
    if (request.default_path) {
        std::error_code error;
        if (std::filesystem::is_directory(*request.default_path, error))
            gtk_file_chooser_set_current_folder(file_chooser, request.default_path->c_str());
        else if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
            if (request.default_path->has_parent_path())
                gtk_file_chooser_set_current_folder(file_chooser, request.default_path->parent_path().c_str());
            gtk_file_chooser_set_current_name(file_chooser, request.default_path->filename().c_str());
        } else {
            gtk_file_chooser_set_filename(file_chooser, request.default_path->c_str());
        }
    }
    return native;
}

void run_chooser(GtkFileChooserNative* native, std::function<void(std::optional<std::vector<std::filesystem::path>>)> done) {
    auto* callback = new std::function<void(std::optional<std::vector<std::filesystem::path>>)>(std::move(done));
    g_signal_connect_data(
        native, "response",
        G_CALLBACK(+[](GtkNativeDialog* self, gint response, gpointer data) {
            auto* fn = static_cast<std::function<void(std::optional<std::vector<std::filesystem::path>>)>*>(data);
            std::optional<std::vector<std::filesystem::path>> chosen;
            if (response == GTK_RESPONSE_ACCEPT) {
                chosen.emplace();
                GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(self));
                for (GSList* item = files; item; item = item->next) {
                    chosen->emplace_back(static_cast<char*>(item->data));
                    g_free(item->data);
                }
                g_slist_free(files);
            }
            if (*fn)
                (*fn)(chosen);
            g_object_unref(self);
        }),
        callback,
        [](gpointer data, GClosure*) {
            delete static_cast<std::function<void(std::optional<std::vector<std::filesystem::path>>)>*>(data);
        },
        GConnectFlags(0));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

FileRequest file_request(const nlohmann::json& args) {
    FileRequest request;
    const auto& options = args.contains("options") && args["options"].is_object() ? args["options"] : args;
    request.title = options.value("title", "");
    request.directory = options.value("directory", false);
    request.multiple = options.value("multiple", false);
    if (options.contains("defaultPath") && options["defaultPath"].is_string())
        request.default_path = options["defaultPath"].get<std::string>();
    if (options.contains("filters") && options["filters"].is_array())
        for (const auto& filter : options["filters"]) {
            if (!filter.is_object())
                continue;
            FileFilter out{filter.value("name", ""), {}};
            for (const auto& extension : filter.value("extensions", nlohmann::json::array()))
                if (extension.is_string())
                    out.extensions.push_back(extension.get<std::string>());
            request.filters.push_back(std::move(out));
        }
    return request;
}

}  // namespace

void open_dialog(Window* parent, const FileRequest& request,
                 std::function<void(std::optional<std::vector<std::filesystem::path>>)> done) {
    run_chooser(chooser(parent, request,
                        request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN),
                std::move(done));
}

void save_dialog(Window* parent, const FileRequest& request, std::function<void(std::optional<std::filesystem::path>)> done) {
    run_chooser(chooser(parent, request, GTK_FILE_CHOOSER_ACTION_SAVE),
                [done = std::move(done)](std::optional<std::vector<std::filesystem::path>> chosen) {
                    if (!done)
                        return;
                    if (!chosen || chosen->empty())
                        return done(std::nullopt);
                    done(chosen->front());
                });
}

void attach_dialogs(App& app) {
    app.register_group("dialog");
    App* owner = &app;
    app.register_operation("dialog", "message", [owner](std::shared_ptr<PluginCall> call) {
        const auto args = detail::call_args(*call);
        MessageRequest request;
        request.title = args.value("title", owner->identity().name);
        request.message = args.value("message", "");
        const std::string kind = args.value("kind", "info");
        request.kind = kind == "error" ? MessageKind::Error : kind == "warning" ? MessageKind::Warning : MessageKind::Info;
        const std::string buttons = args.contains("buttons") && args["buttons"].is_string() ? args["buttons"].get<std::string>() : "";
        request.buttons = buttons == "OkCancel" ? MessageButtons::OkCancel
                          : buttons == "YesNo"  ? MessageButtons::YesNo
                                                : MessageButtons::Ok;
        if (args.contains("okButtonLabel") && args["okButtonLabel"].is_string())
            request.ok_label = args["okButtonLabel"].get<std::string>();
        if (args.contains("cancelButtonLabel") && args["cancelButtonLabel"].is_string()) {
            request.cancel_label = args["cancelButtonLabel"].get<std::string>();
            if (request.buttons == MessageButtons::Ok)
                request.buttons = MessageButtons::OkCancel;
        }
        auto window = owner->window(call->window_label());
        message_dialog(window.get(), request, [call](bool confirmed) { call->resolve(confirmed ? "true" : "false"); });
    });
    app.register_operation("dialog", "open", [owner](std::shared_ptr<PluginCall> call) {
        const auto request = file_request(detail::call_args(*call));
        auto window = owner->window(call->window_label());
        open_dialog(window.get(), request, [call, multiple = request.multiple](auto chosen) {
            if (!chosen || chosen->empty())
                return call->resolve("null");
            nlohmann::json out = nlohmann::json::array();
            for (const auto& path : *chosen)
                out.push_back(path.string());
            call->resolve(multiple ? out.dump() : out.front().dump());
        });
    });
    app.register_operation("dialog", "save", [owner](std::shared_ptr<PluginCall> call) {
        const auto request = file_request(detail::call_args(*call));
        auto window = owner->window(call->window_label());
        save_dialog(window.get(), request, [call](std::optional<std::filesystem::path> chosen) {
            call->resolve(chosen ? nlohmann::json(chosen->string()).dump() : "null");
        });
    });
}

}  // namespace zr_shell::plugins

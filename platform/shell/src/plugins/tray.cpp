#include "zr_shell/plugins/tray.hpp"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include "zr_log/log.hpp"

namespace zr_shell::plugins {
namespace {

constexpr const char* kTrayTarget = "zr_shell.tray";

// The indicator library's interface, as far as the tray uses it.
struct Indicator {
    void* library = nullptr;
    void* (*create)(const char* id, const char* icon, int category) = nullptr;
    void (*set_status)(void* indicator, int status) = nullptr;
    void (*set_menu)(void* indicator, GtkMenu* menu) = nullptr;
    void (*set_icon)(void* indicator, const char* icon, const char* description) = nullptr;
    void (*set_title)(void* indicator, const char* title) = nullptr;
    void (*set_secondary_target)(void* indicator, GtkWidget* item) = nullptr;

    static const Indicator& get() {
        static const Indicator loaded = [] {
            Indicator out;
            for (const char* name : {"libayatana-appindicator3.so.1", "libappindicator3.so.1"}) {
                out.library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
                if (out.library)
                    break;
            }
            if (!out.library)
                return out;
            auto symbol = [&](const char* name) { return dlsym(out.library, name); };
            out.create = reinterpret_cast<decltype(out.create)>(symbol("app_indicator_new"));
            out.set_status = reinterpret_cast<decltype(out.set_status)>(symbol("app_indicator_set_status"));
            out.set_menu = reinterpret_cast<decltype(out.set_menu)>(symbol("app_indicator_set_menu"));
            out.set_icon = reinterpret_cast<decltype(out.set_icon)>(symbol("app_indicator_set_icon_full"));
            out.set_title = reinterpret_cast<decltype(out.set_title)>(symbol("app_indicator_set_title"));
            out.set_secondary_target =
                reinterpret_cast<decltype(out.set_secondary_target)>(symbol("app_indicator_set_secondary_activate_target"));
            if (!out.create || !out.set_status || !out.set_menu || !out.set_icon) {
                dlclose(out.library);
                out = Indicator{};
            }
            return out;
        }();
        return loaded;
    }
};

constexpr int kCategoryApplicationStatus = 0;
constexpr int kStatusActive = 1;

}  // namespace

struct Tray::State {
    void* indicator = nullptr;
    GtkWidget* menu = nullptr;
    std::vector<std::string> labels;
    std::function<void(const std::string&)> on_menu;
    std::function<void()> on_activate;
    std::string icon_path;
};

Tray::~Tray() {
    if (state_ && state_->menu)
        g_object_unref(state_->menu);
    if (state_ && state_->indicator)
        g_object_unref(state_->indicator);
    if (state_ && !state_->icon_path.empty())
        std::remove(state_->icon_path.c_str());
}

std::shared_ptr<Tray> Tray::create(App& app, std::string id, std::optional<WindowIcon> icon, std::string tooltip,
                                   std::vector<TrayItem> menu, std::function<void(const std::string&)> on_menu,
                                   std::function<void()> on_activate) {
    std::shared_ptr<Tray> tray(new Tray);
    tray->state_ = std::make_unique<State>();
    tray->state_->on_menu = std::move(on_menu);
    tray->state_->on_activate = std::move(on_activate);
    const auto& indicator = Indicator::get();
    if (!indicator.library) {
        ZR_WARN(kTrayTarget, "no tray: the indicator library is not installed");
        tray->set_menu(std::move(menu));
        return tray;
    }
    // The indicator takes its picture from a file: the icon's pixels go to the runtime folder.
    std::string icon_name = "application-x-executable";
    if (icon && icon->rgba.size() >= std::size_t{icon->width} * icon->height * 4) {
        const auto folder = std::filesystem::path(g_get_user_runtime_dir()) / app.identity().identifier;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const auto file = folder / (id + "-tray.png");
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon->rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                     static_cast<int>(icon->width), static_cast<int>(icon->height),
                                                     static_cast<int>(icon->width * 4), nullptr, nullptr);
        if (gdk_pixbuf_save(pixbuf, file.c_str(), "png", nullptr, nullptr)) {
            icon_name = file.string();
            tray->state_->icon_path = file.string();
        }
        g_object_unref(pixbuf);
    }
    const std::string indicator_id = app.identity().identifier + "-" + id;
    tray->state_->indicator = indicator.create(indicator_id.c_str(), icon_name.c_str(), kCategoryApplicationStatus);
    if (!tray->state_->indicator) {
        ZR_WARN(kTrayTarget, "no tray: the indicator was not created");
        tray->set_menu(std::move(menu));
        return tray;
    }
    indicator.set_icon(tray->state_->indicator, icon_name.c_str(), tooltip.c_str());
    tray->set_tooltip(tooltip);
    tray->set_menu(std::move(menu));
    indicator.set_status(tray->state_->indicator, kStatusActive);
    return tray;
}

bool Tray::available() const { return state_ && state_->indicator; }

void Tray::set_menu(std::vector<TrayItem> items) {
    GtkWidget* menu = gtk_menu_new();
    g_object_ref_sink(menu);
    state_->labels.clear();
    GtkWidget* first = nullptr;
    for (const auto& item : items) {
        if (item.id.empty()) {
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
            state_->labels.push_back("\u2014");
            continue;
        }
        GtkWidget* entry = gtk_menu_item_new_with_label(item.label.c_str());
        gtk_widget_set_sensitive(entry, item.enabled);
        g_object_set_data_full(G_OBJECT(entry), "zr-id", g_strdup(item.id.c_str()), g_free);
        g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkMenuItem* self, gpointer data) {
                             auto* state = static_cast<State*>(data);
                             const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(self), "zr-id"));
                             if (state->on_menu && id)
                                 state->on_menu(id);
                         }),
                         state_.get());
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
        state_->labels.push_back(item.label);
        if (!first)
            first = entry;
    }
    gtk_widget_show_all(menu);
    const auto& indicator = Indicator::get();
    if (state_->indicator) {
        indicator.set_menu(state_->indicator, GTK_MENU(menu));
        if (indicator.set_secondary_target && first)
            indicator.set_secondary_target(state_->indicator, first);
    }
    if (state_->menu)
        g_object_unref(state_->menu);
    state_->menu = menu;
}

void Tray::set_tooltip(const std::string& tooltip) {
    const auto& indicator = Indicator::get();
    if (state_->indicator && indicator.set_title)
        indicator.set_title(state_->indicator, tooltip.c_str());
}

std::vector<std::string> Tray::menu_labels() const { return state_->labels; }

}  // namespace zr_shell::plugins

#include "zr_shell/plugins/tray.hpp"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include <map>

#include "../menu_widgets.hpp"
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
    void (*set_label)(void* indicator, const char* label, const char* guide) = nullptr;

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
            out.set_label = reinterpret_cast<decltype(out.set_label)>(symbol("app_indicator_set_label"));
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
constexpr int kStatusPassive = 0;
constexpr int kStatusActive = 1;
constexpr const char* kGenericIcon = "application-x-executable";

// The living trays by id (main thread). Never destroyed: a tray held by the application's
// state may go only as the process ends, after the statics.
std::map<std::string, std::weak_ptr<Tray>, std::less<>>& living() {
    static auto* trays = new std::map<std::string, std::weak_ptr<Tray>, std::less<>>;
    return *trays;
}

}  // namespace

struct Tray::State {
    std::string id;
    std::string identifier;  // the application's, naming the indicator and its picture file
    void* indicator = nullptr;
    GtkWidget* menu = nullptr;
    std::vector<TrayItem> items;
    std::function<void(const std::string&)> on_menu;
    std::function<void()> on_activate;
    std::filesystem::path icon_folder;
    std::string icon_path;
    std::string tooltip;
    std::string title;
    bool visible = true;

    // The indicator takes its picture from a file: the icon's pixels go to the icon folder.
    // The generic picture's name when there is no icon or the file cannot be written.
    std::string write_icon(const std::optional<WindowIcon>& icon) {
        if (!icon_path.empty())
            std::remove(icon_path.c_str());
        icon_path.clear();
        if (!icon || icon->width == 0 || icon->height == 0 || icon->rgba.size() < std::size_t{icon->width} * icon->height * 4)
            return kGenericIcon;
        std::error_code error;
        std::filesystem::create_directories(icon_folder, error);
        // A new name per picture: hosts cache a picture by its file name.
        static std::uint64_t serial = 0;
        const auto file = icon_folder / (identifier + "-" + id + "-tray-" + std::to_string(++serial) + ".png");
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon->rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                     static_cast<int>(icon->width), static_cast<int>(icon->height),
                                                     static_cast<int>(icon->width * 4), nullptr, nullptr);
        const bool saved = gdk_pixbuf_save(pixbuf, file.c_str(), "png", nullptr, nullptr);
        g_object_unref(pixbuf);
        if (!saved)
            return kGenericIcon;
        icon_path = file.string();
        return icon_path;
    }
};

Tray::~Tray() {
    if (state_)
        if (auto found = living().find(state_->id); found != living().end() && found->second.expired())
            living().erase(found);
    if (state_ && state_->menu)
        g_object_unref(state_->menu);
    if (state_ && state_->indicator)
        g_object_unref(state_->indicator);
    if (state_ && !state_->icon_path.empty())
        std::remove(state_->icon_path.c_str());
}

std::shared_ptr<Tray> Tray::find(std::string_view id) {
    auto found = living().find(id);
    return found == living().end() ? nullptr : found->second.lock();
}

std::shared_ptr<Tray> Tray::create(App& app, std::string id, std::optional<WindowIcon> icon, std::string tooltip,
                                   std::vector<TrayItem> menu, std::function<void(const std::string&)> on_menu,
                                   std::function<void()> on_activate) {
    if (find(id))
        return nullptr;
    std::shared_ptr<Tray> tray(new Tray);
    tray->state_ = std::make_unique<State>();
    auto& state = *tray->state_;
    state.id = id;
    state.identifier = app.identity().identifier;
    state.icon_folder = std::filesystem::path(g_get_user_runtime_dir()) / state.identifier;
    state.on_menu = std::move(on_menu);
    state.on_activate = std::move(on_activate);
    state.tooltip = tooltip;
    living()[id] = tray;
    const auto& indicator = Indicator::get();
    if (!indicator.library) {
        ZR_WARN(kTrayTarget, "no tray: the indicator library is not installed");
        tray->set_menu(std::move(menu));
        return tray;
    }
    const std::string icon_name = state.write_icon(icon);
    const std::string indicator_id = state.identifier + "-" + id;
    state.indicator = indicator.create(indicator_id.c_str(), icon_name.c_str(), kCategoryApplicationStatus);
    if (!state.indicator) {
        ZR_WARN(kTrayTarget, "no tray: the indicator was not created");
        tray->set_menu(std::move(menu));
        return tray;
    }
    indicator.set_icon(state.indicator, icon_name.c_str(), tooltip.c_str());
    tray->set_tooltip(tooltip);
    tray->set_menu(std::move(menu));
    indicator.set_status(state.indicator, kStatusActive);
    return tray;
}

const std::string& Tray::id() const { return state_->id; }

bool Tray::available() const { return state_ && state_->indicator; }

void Tray::set_menu(std::vector<TrayItem> items) {
    GtkWidget* menu = gtk_menu_new();
    g_object_ref_sink(menu);
    State* state = state_.get();
    detail::fill_menu(menu, items, [state](const std::string& id) {
        if (state->on_menu)
            state->on_menu(id);
    });
    // The host's secondary click (a middle click) chooses the first item.
    GtkWidget* first = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* at = children; at && !first; at = at->next)
        if (!GTK_IS_SEPARATOR_MENU_ITEM(at->data) && !gtk_menu_item_get_submenu(GTK_MENU_ITEM(at->data)))
            first = GTK_WIDGET(at->data);
    g_list_free(children);
    const auto& indicator = Indicator::get();
    if (state_->indicator) {
        // The host's target points into the old menu: dropped first, the indicator would
        // look at it while taking the new menu.
        if (indicator.set_secondary_target)
            indicator.set_secondary_target(state_->indicator, nullptr);
        indicator.set_menu(state_->indicator, GTK_MENU(menu));
        if (indicator.set_secondary_target && first)
            indicator.set_secondary_target(state_->indicator, first);
    }
    if (state_->menu)
        g_object_unref(state_->menu);
    state_->menu = menu;
    state_->items = std::move(items);
}

void Tray::set_tooltip(const std::string& tooltip) {
    state_->tooltip = tooltip;
    const auto& indicator = Indicator::get();
    if (state_->indicator && indicator.set_title)
        indicator.set_title(state_->indicator, tooltip.c_str());
}

void Tray::set_title(const std::string& title) {
    state_->title = title;
    const auto& indicator = Indicator::get();
    if (state_->indicator && indicator.set_label)
        indicator.set_label(state_->indicator, title.c_str(), title.c_str());
}

void Tray::set_icon(std::optional<WindowIcon> icon) {
    const std::string icon_name = state_->write_icon(icon);
    if (state_->indicator)
        Indicator::get().set_icon(state_->indicator, icon_name.c_str(), state_->tooltip.c_str());
}

void Tray::set_visible(bool visible) {
    state_->visible = visible;
    if (state_->indicator)
        Indicator::get().set_status(state_->indicator, visible ? kStatusActive : kStatusPassive);
}

void Tray::set_icon_folder(std::filesystem::path folder) { state_->icon_folder = std::move(folder); }

std::vector<std::string> Tray::menu_labels() const { return detail::menu_labels(state_->items); }
std::string Tray::tooltip() const { return state_->tooltip; }
std::string Tray::title() const { return state_->title; }
bool Tray::visible() const { return state_->visible; }
std::filesystem::path Tray::icon_file() const { return state_->icon_path; }

bool Tray::activate(std::string_view label) { return state_->menu && detail::activate_label(state_->menu, label); }

}  // namespace zr_shell::plugins

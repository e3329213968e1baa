#include "menu_widgets.hpp"

#include <memory>

namespace zr_shell::detail {
namespace {

using Activate = std::function<void(const std::string&)>;

void add_items(GtkWidget* shell, const std::vector<plugins::TrayItem>& items, const Activate* activate) {
    for (const auto& item : items) {
        if (item.id.empty() && !item.submenu) {
            gtk_menu_shell_append(GTK_MENU_SHELL(shell), gtk_separator_menu_item_new());
            continue;
        }
        GtkWidget* entry = item.checked ? gtk_check_menu_item_new_with_label(item.label.c_str())
                                        : gtk_menu_item_new_with_label(item.label.c_str());
        // Set before the handler is connected: setting the state activates the item.
        if (item.checked)
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entry), *item.checked);
        gtk_widget_set_sensitive(entry, item.enabled);
        if (!item.accelerator.empty()) {
            guint key = 0;
            GdkModifierType modifiers{};
            gtk_accelerator_parse(item.accelerator.c_str(), &key, &modifiers);
            if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(entry)); key != 0 && GTK_IS_ACCEL_LABEL(label))
                gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, modifiers);
        }
        if (item.submenu) {
            GtkWidget* submenu = gtk_menu_new();
            add_items(submenu, item.children, activate);
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(entry), submenu);
        } else {
            g_object_set_data_full(G_OBJECT(entry), "zr-id", g_strdup(item.id.c_str()), g_free);
            g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkMenuItem* self, gpointer data) {
                                 const auto* handler = static_cast<const Activate*>(data);
                                 const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(self), "zr-id"));
                                 if (*handler && id)
                                     (*handler)(id);
                             }),
                             const_cast<Activate*>(activate));
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(shell), entry);
    }
}

void collect_labels(const std::vector<plugins::TrayItem>& items, const std::string& indent, std::vector<std::string>& out) {
    for (const auto& item : items) {
        if (item.id.empty() && !item.submenu) {
            out.push_back(indent + "\u2014");
            continue;
        }
        out.push_back(indent + item.label);
        if (item.submenu)
            collect_labels(item.children, indent + "  ", out);
    }
}

}  // namespace

void fill_menu(GtkWidget* shell, const std::vector<plugins::TrayItem>& items, Activate activate) {
    auto* owned = new Activate(std::move(activate));
    g_object_set_data_full(G_OBJECT(shell), "zr-activate", owned, [](gpointer data) { delete static_cast<Activate*>(data); });
    add_items(shell, items, owned);
    gtk_widget_show_all(shell);
}

std::vector<std::string> menu_labels(const std::vector<plugins::TrayItem>& items) {
    std::vector<std::string> out;
    collect_labels(items, "", out);
    return out;
}

bool activate_label(GtkWidget* shell, std::string_view label) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    bool done = false;
    for (GList* at = children; at && !done; at = at->next) {
        auto* entry = GTK_WIDGET(at->data);
        if (!GTK_IS_MENU_ITEM(entry))
            continue;
        if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(entry))) {
            done = activate_label(submenu, label);
            continue;
        }
        const char* text = gtk_menu_item_get_label(GTK_MENU_ITEM(entry));
        if (text && label == text && gtk_widget_is_sensitive(entry)) {
            gtk_menu_item_activate(GTK_MENU_ITEM(entry));
            done = true;
        }
    }
    g_list_free(children);
    return done;
}

}  // namespace zr_shell::detail

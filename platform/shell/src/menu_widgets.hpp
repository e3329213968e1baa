// Toolkit menus built from menu items: the tray's menu, a page's pop-up menus and menu bars.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_shell/plugins/tray.hpp"

namespace zr_shell::detail {

// Appends the items to `shell` (a GtkMenu or GtkMenuBar). A chosen item hands its id to
// `activate`, which lives as long as `shell`.
void fill_menu(GtkWidget* shell, const std::vector<plugins::TrayItem>& items,
               std::function<void(const std::string& id)> activate);

// The labels as built: separators as "—", a submenu's items after it, two blanks deeper.
std::vector<std::string> menu_labels(const std::vector<plugins::TrayItem>& items);

// The first enabled item with this label in `shell` or its submenus, activated as a click
// would; false when there is none.
bool activate_label(GtkWidget* shell, std::string_view label);

}  // namespace zr_shell::detail

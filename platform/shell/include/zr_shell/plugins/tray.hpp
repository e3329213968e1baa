// The tray icon and its menu, over the desktop's indicator library loaded at run time. Where
// the library or a tray host is missing the tray is inert and says so.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zr_shell/app.hpp"

namespace zr_shell::plugins {

struct TrayItem {
    std::string id;  // empty for a separator
    std::string label;
    bool enabled = true;
    static TrayItem separator() { return {}; }
};

class Tray {
public:
    ~Tray();
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    // Main thread. `on_menu` gets the chosen item's id; `on_activate` the primary action.
    static std::shared_ptr<Tray> create(App& app, std::string id, std::optional<WindowIcon> icon, std::string tooltip,
                                        std::vector<TrayItem> menu, std::function<void(const std::string& id)> on_menu,
                                        std::function<void()> on_activate);
    // True when the indicator library was found and the icon exists.
    bool available() const;
    void set_menu(std::vector<TrayItem> menu);
    void set_tooltip(const std::string& tooltip);
    // The labels of the current menu as built (separators as "—"), for checks.
    std::vector<std::string> menu_labels() const;

private:
    Tray() = default;
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace zr_shell::plugins

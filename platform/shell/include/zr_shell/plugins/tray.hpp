// The tray icon and its menu, over the desktop's indicator library loaded at run time. Where
// the library or a tray host is missing the tray is inert and says so.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_shell/app.hpp"

namespace zr_shell::plugins {

struct TrayItem {
    std::string id;  // empty for a separator
    std::string label;
    bool enabled = true;
    std::optional<bool> checked{};   // set for an item with a check box
    std::string accelerator{};       // in the toolkit's form ("<Control><Shift>k"), shown beside the label
    std::vector<TrayItem> children{};  // a submenu's items
    bool submenu = false;
    static TrayItem separator() { return {}; }
};

class Tray {
public:
    ~Tray();
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    // Main thread. `on_menu` gets the chosen item's id; `on_activate` the primary action.
    // Ids are unique among the living trays: an id in use is refused (null).
    static std::shared_ptr<Tray> create(App& app, std::string id, std::optional<WindowIcon> icon, std::string tooltip,
                                        std::vector<TrayItem> menu, std::function<void(const std::string& id)> on_menu,
                                        std::function<void()> on_activate);
    // The living tray with this id, if any (main thread).
    static std::shared_ptr<Tray> find(std::string_view id);

    const std::string& id() const;
    // True when the indicator library was found and the icon exists.
    bool available() const;
    void set_menu(std::vector<TrayItem> menu);
    void set_tooltip(const std::string& tooltip);
    // The text beside the icon, where the tray host shows one; empty for none.
    void set_title(const std::string& title);
    // A new picture, or the desktop's generic one for none.
    void set_icon(std::optional<WindowIcon> icon);
    void set_visible(bool visible);
    // The folder the icon's picture file is written to (the user's runtime folder until set).
    void set_icon_folder(std::filesystem::path folder);

    // What the tray now holds, for checks: the menu's labels as built (separators as "—",
    // a submenu's items after its label, indented by two blanks), and the last values set.
    std::vector<std::string> menu_labels() const;
    std::string tooltip() const;
    std::string title() const;
    bool visible() const;
    std::filesystem::path icon_file() const;
    // Activates the first enabled menu item with this label, as a click would; false when
    // there is none.
    bool activate(std::string_view label);

private:
    Tray() = default;
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace zr_shell::plugins

// The menu and tray groups: pages build menus of items, show them as pop-ups, menu bars or a
// tray icon's menu, and make tray icons. Menus, items and tray icons are resources the page
// holds by id (released with resources|close); an item is named as [id, kind]. A chosen item
// sends its own id to the channel its page gave as `handler`.
#include <algorithm>
#include <expected>
#include <filesystem>
#include <tuple>

#include "app_impl.hpp"
#include "call_json.hpp"
#include "menu_widgets.hpp"
#include "zr_json/json.hpp"

namespace zr_shell {
namespace {

using nlohmann::json;
using Impl = App::Impl;
using Kind = Impl::MenuKind;
using Entry = Impl::MenuEntry;

constexpr std::pair<Kind, const char*> kind_names[] = {
    {Kind::Menu, "Menu"}, {Kind::Submenu, "Submenu"}, {Kind::MenuItem, "MenuItem"},
    {Kind::Check, "Check"}, {Kind::Icon, "Icon"},       {Kind::Predefined, "Predefined"},
};

const char* kind_name(Kind kind) {
    for (const auto& [k, name] : kind_names)
        if (k == kind)
            return name;
    return "MenuItem";
}

std::optional<Kind> read_kind(const json& value) {
    if (value.is_string())
        for (const auto& [k, name] : kind_names)
            if (value.get_ref<const std::string&>() == name)
                return k;
    return std::nullopt;
}

bool holds_items(Kind kind) { return kind == Kind::Menu || kind == Kind::Submenu; }

// The standard items a page may put in its menus, with what they do on this desktop; their
// words are the toolkit's own, in the desktop's language, unless the page gives a text.
struct Standard {
    const char* name;
    const char* words;  // in the toolkit's message catalogue, with its mnemonic mark
};
constexpr Standard standards[] = {
    {"Separator", ""},      {"Undo", "_Undo"},          {"Redo", "_Redo"},           {"Cut", "Cu_t"},
    {"Copy", "_Copy"},      {"Paste", "_Paste"},        {"SelectAll", "Select _All"}, {"Minimize", "Mi_nimize"},
    {"Maximize", "Ma_ximize"}, {"CloseWindow", "_Close"},
};

const Standard* find_standard(std::string_view name) {
    for (const auto& standard : standards)
        if (name == standard.name)
            return &standard;
    return nullptr;
}

std::string standard_words(const Standard& standard) {
    std::string words = g_dgettext("gtk30", standard.words);
    std::erase(words, '_');
    return words;
}

// "CmdOrCtrl+Shift+K" in the toolkit's form ("<Control><Shift>k"); nothing when it is not an
// accelerator.
std::optional<std::string> read_accelerator(std::string_view text) {
    std::string modifiers, key;
    std::size_t at = 0;
    while (at <= text.size()) {
        auto end = text.find('+', at);
        if (end == at && at + 1 == text.size())  // "Ctrl++": the plus key itself
            end = text.size();
        if (end == std::string_view::npos)
            end = text.size();
        const std::string part(text.substr(at, end - at));
        at = end + 1;
        if (!key.empty() || part.empty())
            return std::nullopt;
        std::string lower = part;
        for (auto& c : lower)
            c = static_cast<char>(g_ascii_tolower(c));
        if (lower == "cmdorctrl" || lower == "commandorcontrol" || lower == "ctrl" || lower == "control")
            modifiers += "<Control>";
        else if (lower == "cmd" || lower == "command" || lower == "super" || lower == "meta")
            modifiers += "<Super>";
        else if (lower == "alt" || lower == "option")
            modifiers += "<Alt>";
        else if (lower == "shift")
            modifiers += "<Shift>";
        else if (at <= text.size())
            return std::nullopt;  // a key before the last part
        else
            key = part;
    }
    if (key.empty())
        return std::nullopt;
    static const std::pair<const char*, const char*> aliases[] = {
        {"enter", "Return"}, {"esc", "Escape"},     {"space", "space"},   {"plus", "plus"},
        {"up", "Up"},        {"down", "Down"},       {"left", "Left"},     {"right", "Right"},
        {"pageup", "Page_Up"}, {"pagedown", "Page_Down"}, {"backspace", "BackSpace"},
    };
    std::string name = key;
    if (key.size() == 1) {
        name = std::string(1, static_cast<char>(g_ascii_tolower(key[0])));
    } else {
        std::string lower = key;
        for (auto& c : lower)
            c = static_cast<char>(g_ascii_tolower(c));
        for (const auto& [alias, keyval] : aliases)
            if (lower == alias)
                name = keyval;
    }
    const std::string accelerator = modifiers + name;
    guint keyval = 0;
    GdkModifierType mask{};
    gtk_accelerator_parse(accelerator.c_str(), &keyval, &mask);
    if (keyval == 0)
        return std::nullopt;
    return accelerator;
}

json item_ref(std::uint32_t rid, Kind kind) { return json::array({rid, kind_name(kind)}); }

std::string json_text(std::string_view text) { return detail::dump_json(json(text)); }

// The entry named by `rid` and `kind`, or the refusal's text.
std::expected<std::pair<std::uint32_t, std::shared_ptr<Entry>>, std::string> entry_of(Impl& impl, const json& rid,
                                                                                      const json& kind) {
    auto found = rid.is_number_unsigned() ? impl.menus.find(rid.get<std::uint32_t>()) : impl.menus.end();
    if (found == impl.menus.end())
        return std::unexpected("resource id invalid");
    if (read_kind(kind) != found->second->kind)
        return std::unexpected("the item is not of the kind named");
    return std::pair{found->first, found->second};
}

// Items named as [id, kind], as a menu's items may be.
std::expected<std::vector<std::uint32_t>, std::string> items_of(Impl& impl, const json& list) {
    if (!list.is_array())
        return std::unexpected("items must be a list of [id, kind]");
    std::vector<std::uint32_t> out;
    for (const auto& item : list) {
        if (!item.is_array() || item.size() != 2)
            return std::unexpected("items must be a list of [id, kind]");
        auto entry = entry_of(impl, item[0], item[1]);
        if (!entry)
            return std::unexpected(entry.error());
        if (entry->second->kind == Kind::Menu)
            return std::unexpected("a menu cannot be an item of another menu");
        out.push_back(entry->first);
    }
    return out;
}

// Whether `inner` is `outer` or lies somewhere below it.
bool contains(Impl& impl, std::uint32_t outer, std::uint32_t inner, int depth = 0) {
    if (outer == inner)
        return true;
    auto found = impl.menus.find(outer);
    if (found == impl.menus.end() || depth > 64)
        return false;
    for (auto item : found->second->items)
        if (contains(impl, item, inner, depth + 1))
            return true;
    return false;
}

std::vector<plugins::TrayItem> widget_items(Impl& impl, const Entry& menu, int depth = 0) {
    std::vector<plugins::TrayItem> out;
    if (depth > 64)
        return out;
    for (auto rid : menu.items) {
        auto found = impl.menus.find(rid);
        if (found == impl.menus.end())
            continue;
        const auto& entry = *found->second;
        if (entry.kind == Kind::Predefined && entry.predefined == "Separator") {
            out.push_back(plugins::TrayItem::separator());
            continue;
        }
        plugins::TrayItem item{std::to_string(rid), entry.text, entry.enabled};
        if (entry.kind == Kind::Check)
            item.checked = entry.checked;
        item.accelerator = entry.accelerator;
        if (entry.kind == Kind::Submenu) {
            item.submenu = true;
            item.children = widget_items(impl, entry, depth + 1);
        }
        out.push_back(std::move(item));
    }
    return out;
}

void act_standard(Impl& impl, const Entry& entry) {
    auto found = impl.windows.find(entry.window);
    if (found == impl.windows.end())
        return;
    auto& window = *found->second;
    WebKitWebView* view = window.state()->view;
    static const std::pair<const char*, const char*> editing[] = {
        {"Undo", WEBKIT_EDITING_COMMAND_UNDO}, {"Redo", WEBKIT_EDITING_COMMAND_REDO},
        {"Cut", WEBKIT_EDITING_COMMAND_CUT},   {"Copy", WEBKIT_EDITING_COMMAND_COPY},
        {"Paste", WEBKIT_EDITING_COMMAND_PASTE}, {"SelectAll", WEBKIT_EDITING_COMMAND_SELECT_ALL},
    };
    for (const auto& [name, command] : editing)
        if (entry.predefined == name && view)
            webkit_web_view_execute_editing_command(view, command);
    if (entry.predefined == "Minimize")
        window.minimize();
    else if (entry.predefined == "Maximize")
        window.toggle_maximize();
    else if (entry.predefined == "CloseWindow")
        window.close();
}

// A chosen item: a check item turns over, a standard item does its work, then the page hears.
void chosen(Impl& impl, const std::string& id_text) {
    std::uint32_t rid = 0;
    try {
        rid = static_cast<std::uint32_t>(std::stoul(id_text));
    } catch (const std::exception&) {
        return;
    }
    auto found = impl.menus.find(rid);
    if (found == impl.menus.end())
        return;
    auto entry = found->second;
    if (entry->kind == Kind::Check) {
        entry->checked = !entry->checked;
        impl.refresh_page_menus();
    }
    if (entry->kind == Kind::Predefined)
        act_standard(impl, *entry);
    if (entry->handler)
        entry->handler->send(detail::dump_json(json(entry->id)));
}

std::function<void(const std::string&)> chooser(Impl& impl) {
    return [weak = impl.owner->weak_from_this()](const std::string& id) {
        // Out of the toolkit's signal: the work may rebuild the very menu that is emitting.
        if (auto app = weak.lock())
            app->run_on_main([weak, id] {
                if (auto alive = weak.lock())
                    chosen(alive->impl(), id);
            });
    };
}

// Puts a menu bar (or none) above the window's web view.
void install_menu_bar(Impl& impl, detail::WindowState& state, const Entry* menu) {
    if (!state.window || !state.view)
        return;
    if (state.menu_bar) {
        gtk_widget_destroy(state.menu_bar);
        state.menu_bar = nullptr;
    }
    if (!menu)
        return;
    GtkWidget* window = GTK_WIDGET(state.window);
    GtkWidget* view = GTK_WIDGET(state.view);
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    if (child == view) {
        g_object_ref(view);
        gtk_container_remove(GTK_CONTAINER(window), view);
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_box_pack_end(GTK_BOX(box), view, TRUE, TRUE, 0);
        g_object_unref(view);
        gtk_container_add(GTK_CONTAINER(window), box);
        gtk_widget_show(box);
        child = box;
    }
    GtkWidget* bar = gtk_menu_bar_new();
    detail::fill_menu(bar, widget_items(impl, *menu), chooser(impl));
    gtk_box_pack_start(GTK_BOX(child), bar, FALSE, FALSE, 0);
    state.menu_bar = bar;
}

// A tray icon picture from an image the page holds; none for null.
std::expected<std::shared_ptr<Impl::Image>, std::string> icon_of(Impl& impl, const json& rid) {
    if (rid.is_null())
        return std::shared_ptr<Impl::Image>{};
    auto found = rid.is_number_unsigned() ? impl.images.find(rid.get<std::uint32_t>()) : impl.images.end();
    if (found == impl.images.end())
        return std::unexpected("resource id invalid");
    return found->second;
}

std::optional<WindowIcon> window_icon_of(const std::shared_ptr<Impl::Image>& image) {
    if (!image)
        return std::nullopt;
    return WindowIcon{image->rgba, image->width, image->height};
}

// The tray writes its picture files only to a folder of the user's own runtime or cache
// folders: a page cannot steer the write anywhere else.
bool allowed_icon_folder(const std::filesystem::path& folder) {
    std::error_code error;
    if (!folder.is_absolute() || !std::filesystem::is_directory(folder, error))
        return false;
    const auto canonical = std::filesystem::canonical(folder, error);
    if (error)
        return false;
    for (const char* base : {g_get_user_runtime_dir(), g_get_user_cache_dir()}) {
        const auto root = std::filesystem::canonical(base, error);
        if (error)
            continue;
        const auto relative = canonical.lexically_relative(root);
        if (!relative.empty() && *relative.begin() != "..")
            return true;
    }
    return false;
}

std::shared_ptr<ChannelSender> handler_of(PluginCall& call, const json& args) {
    const auto handler = args.value("handler", json(nullptr));
    constexpr std::string_view prefix = "__CHANNEL__:";
    if (!handler.is_string() || !handler.get_ref<const std::string&>().starts_with(prefix))
        return nullptr;
    try {
        return call.channel(std::stoull(handler.get_ref<const std::string&>().substr(prefix.size())));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// A yes-or-no argument.
std::expected<bool, std::string> flag_of(const json& args, const char* key) {
    const auto value = args.value(key, json(nullptr));
    if (!value.is_boolean())
        return std::unexpected(std::string(key) + " must be true or false");
    return value.get<bool>();
}

// A tray icon's menu: a menu or submenu named as [id, kind], or none for null.
std::expected<std::optional<std::uint32_t>, std::string> tray_menu_of(Impl& impl, const json& value) {
    if (value.is_null())
        return std::optional<std::uint32_t>{};
    if (!value.is_array() || value.size() != 2)
        return std::unexpected("a menu is named as [id, kind]");
    auto entry = entry_of(impl, value[0], value[1]);
    if (!entry)
        return std::unexpected(entry.error());
    if (!holds_items(entry->second->kind))
        return std::unexpected("only a menu or submenu can be a tray icon's menu");
    return std::optional(entry->first);
}

}  // namespace

void App::Impl::refresh_page_menus() {
    for (auto& [rid, tray] : trays) {
        auto menu = tray.menu ? menus.find(*tray.menu) : menus.end();
        tray.tray->set_menu(menu == menus.end() ? std::vector<plugins::TrayItem>{} : widget_items(*this, *menu->second));
    }
    for (auto& [label, window] : windows) {
        auto own = window_menus.find(label);
        const auto rid = own != window_menus.end() ? std::optional(own->second) : app_menu;
        auto menu = rid ? menus.find(*rid) : menus.end();
        if (menu != menus.end() || window->state()->menu_bar)
            install_menu_bar(*this, *window->state(), menu == menus.end() ? nullptr : menu->second.get());
    }
}

void register_menu_operations(App& app, App::Impl& impl) {
    auto reject = [](PluginCall& call, std::string_view text) { call.reject(json_text(text)); };

    app.register_operation("menu", "new", [&impl, reject](std::shared_ptr<PluginCall> call) {
        const auto args = detail::call_args(*call);
        const auto kind = read_kind(args.value("kind", json(nullptr)));
        if (!kind)
            return reject(*call, "unknown menu kind");
        const auto options = args.value("options", json::object());
        if (!options.is_object())
            return reject(*call, "options must be an object");
        auto entry = std::make_shared<Entry>();
        entry->kind = *kind;
        entry->window = std::string(call->window_label());
        entry->handler = handler_of(*call, args);
        const auto rid = impl.next_resource;
        const auto id = options.value("id", json(nullptr));
        if (!id.is_null() && !id.is_string())
            return reject(*call, "an id must be text");
        entry->id = id.is_string() ? id.get<std::string>() : std::to_string(rid);
        if (const auto text = options.value("text", json(nullptr)); text.is_string())
            entry->text = text.get<std::string>();
        if (const auto enabled = options.value("enabled", json(nullptr)); enabled.is_boolean())
            entry->enabled = enabled.get<bool>();
        if (const auto checked = options.value("checked", json(nullptr)); checked.is_boolean() && *kind == Kind::Check)
            entry->checked = checked.get<bool>();
        if (const auto accelerator = options.value("accelerator", json(nullptr)); accelerator.is_string()) {
            auto read = read_accelerator(accelerator.get<std::string>());
            if (!read)
                return reject(*call, "invalid accelerator");
            entry->accelerator = *read;
        }
        if (*kind == Kind::Icon) {
            auto icon = icon_of(impl, options.value("icon", json(nullptr)));
            if (!icon)
                return reject(*call, icon.error());
            entry->icon = *icon;
        }
        if (*kind == Kind::Predefined) {
            const auto item = options.value("item", json(nullptr));
            const auto* standard = item.is_string() ? find_standard(item.get<std::string>()) : nullptr;
            if (!standard)
                return reject(*call, "unsupported standard item");
            entry->predefined = standard->name;
            if (entry->text.empty())
                entry->text = standard_words(*standard);
        }
        if (holds_items(*kind) && options.contains("items")) {
            auto items = items_of(impl, options["items"]);
            if (!items)
                return reject(*call, items.error());
            entry->items = std::move(*items);
        }
        impl.next_resource++;
        impl.menus[rid] = entry;
        call->resolve(detail::dump_json(json::array({rid, entry->id})));
    });

    // A menu of the desktop's usual kind: Edit and Window, in the toolkit's words.
    app.register_operation("menu", "create_default", [&impl](std::shared_ptr<PluginCall> call) {
        auto add = [&](Kind kind, std::string text, std::vector<std::uint32_t> items, std::string predefined = {}) {
            auto entry = std::make_shared<Entry>();
            entry->kind = kind;
            entry->text = std::move(text);
            entry->items = std::move(items);
            entry->predefined = std::move(predefined);
            entry->window = std::string(call->window_label());
            const auto rid = impl.next_resource++;
            entry->id = std::to_string(rid);
            impl.menus[rid] = entry;
            return rid;
        };
        auto standard = [&](const char* name) {
            const auto* found = find_standard(name);
            return add(Kind::Predefined, standard_words(*found), {}, name);
        };
        auto words = [](const char* text) {
            std::string out = g_dgettext("gtk30", text);
            std::erase(out, '_');
            return out;
        };
        const auto edit = add(Kind::Submenu, words("_Edit"),
                              {standard("Undo"), standard("Redo"), standard("Separator"), standard("Cut"), standard("Copy"),
                               standard("Paste"), standard("SelectAll")});
        const auto window = add(Kind::Submenu, words("_Window"),
                                {standard("Minimize"), standard("Maximize"), standard("Separator"), standard("CloseWindow")});
        const auto menu = add(Kind::Menu, {}, {edit, window});
        call->resolve(detail::dump_json(json::array({menu, impl.menus[menu]->id})));
    });

    // Operations on one menu or item, named by rid and kind.
    auto on_entry = [&app, &impl, reject](std::string operation,
                                          std::function<std::expected<json, std::string>(std::uint32_t, Entry&, const json&)> act) {
        app.register_operation("menu", std::move(operation), [&impl, reject, act](std::shared_ptr<PluginCall> call) {
            const auto args = detail::call_args(*call);
            auto entry = entry_of(impl, args.value("rid", json(nullptr)), args.value("kind", json(nullptr)));
            if (!entry)
                return reject(*call, entry.error());
            auto answer = act(entry->first, *entry->second, args);
            if (!answer)
                return reject(*call, answer.error());
            call->resolve(detail::dump_json(*answer));
        });
    };
    using Answer = std::expected<json, std::string>;
    // Operations on a menu or submenu, as a holder of items.
    auto on_holder = [on_entry](std::string operation, std::function<Answer(std::uint32_t, Entry&, const json&)> act) {
        on_entry(std::move(operation), [act](std::uint32_t rid, Entry& menu, const json& args) -> Answer {
            if (!holds_items(menu.kind))
                return std::unexpected("only a menu or submenu holds items");
            return act(rid, menu, args);
        });
    };
    auto place = [&impl](std::uint32_t rid, Entry& menu, const json& args, std::optional<std::size_t> position) -> Answer {
        auto list = args.value("items", json(nullptr));
        if (!list.is_array())
            list = json::array({list});
        auto items = items_of(impl, list);
        if (!items)
            return std::unexpected(items.error());
        for (auto item : *items)
            if (contains(impl, item, rid))
                return std::unexpected("a submenu cannot hold itself");
        const auto at = std::min(position.value_or(menu.items.size()), menu.items.size());
        menu.items.insert(menu.items.begin() + static_cast<std::ptrdiff_t>(at), items->begin(), items->end());
        impl.refresh_page_menus();
        return json(nullptr);
    };
    on_holder("append", [place](std::uint32_t rid, Entry& menu, const json& args) { return place(rid, menu, args, std::nullopt); });
    on_holder("prepend", [place](std::uint32_t rid, Entry& menu, const json& args) { return place(rid, menu, args, 0); });
    on_holder("insert", [place](std::uint32_t rid, Entry& menu, const json& args) -> Answer {
        const auto position = args.value("position", json(nullptr));
        if (!position.is_number_unsigned())
            return std::unexpected("a position must be a whole number");
        return place(rid, menu, args, position.get<std::size_t>());
    });
    on_holder("remove", [&impl](std::uint32_t, Entry& menu, const json& args) -> Answer {
        const auto item = args.value("item", json(nullptr));
        if (!item.is_array() || item.size() != 2)
            return std::unexpected("an item is named as [id, kind]");
        auto entry = entry_of(impl, item[0], item[1]);
        if (!entry)
            return std::unexpected(entry.error());
        auto found = std::find(menu.items.begin(), menu.items.end(), entry->first);
        if (found == menu.items.end())
            return std::unexpected("the item is not in this menu");
        menu.items.erase(found);
        impl.refresh_page_menus();
        return json(nullptr);
    });
    on_holder("remove_at", [&impl](std::uint32_t, Entry& menu, const json& args) -> Answer {
        const auto position = args.value("position", json(nullptr));
        if (!position.is_number_unsigned())
            return std::unexpected("a position must be a whole number");
        const auto at = position.get<std::size_t>();
        if (at >= menu.items.size())
            return json(nullptr);
        const auto rid = menu.items[at];
        menu.items.erase(menu.items.begin() + static_cast<std::ptrdiff_t>(at));
        impl.refresh_page_menus();
        auto found = impl.menus.find(rid);
        return found == impl.menus.end() ? json(nullptr) : item_ref(rid, found->second->kind);
    });
    on_holder("items", [&impl](std::uint32_t, Entry& menu, const json&) -> Answer {
        json list = json::array();
        for (auto rid : menu.items)
            if (auto found = impl.menus.find(rid); found != impl.menus.end())
                list.push_back(item_ref(rid, found->second->kind));
        return list;
    });
    on_holder("get", [&impl](std::uint32_t, Entry& menu, const json& args) -> Answer {
        const auto id = args.value("id", json(nullptr));
        if (!id.is_string())
            return std::unexpected("an id must be text");
        // Depth first, the menu's own items before those of its submenus.
        std::function<json(const Entry&, int)> search = [&](const Entry& within, int depth) -> json {
            if (depth > 64)
                return nullptr;
            for (auto rid : within.items)
                if (auto found = impl.menus.find(rid); found != impl.menus.end() && found->second->id == id.get<std::string>())
                    return item_ref(rid, found->second->kind);
            for (auto rid : within.items)
                if (auto found = impl.menus.find(rid); found != impl.menus.end() && found->second->kind == Kind::Submenu)
                    if (auto inner = search(*found->second, depth + 1); !inner.is_null())
                        return inner;
            return nullptr;
        };
        return search(menu, 0);
    });

    auto not_menu = [](const Entry& entry) { return entry.kind == Kind::Menu; };
    on_entry("text", [not_menu](std::uint32_t, Entry& entry, const json&) -> Answer {
        if (not_menu(entry))
            return std::unexpected("a menu has no text");
        return json(entry.text);
    });
    on_entry("set_text", [&impl, not_menu](std::uint32_t, Entry& entry, const json& args) -> Answer {
        const auto text = args.value("text", json(nullptr));
        if (not_menu(entry) || !text.is_string())
            return std::unexpected(not_menu(entry) ? "a menu has no text" : "a text must be text");
        entry.text = text.get<std::string>();
        impl.refresh_page_menus();
        return json(nullptr);
    });
    // Yes-or-no properties: read, and set by the page.
    struct Flag {
        const char* query;
        const char* setter;
        const char* key;
        bool Entry::*member;
        bool (*applies)(const Entry&);
        const char* refusal;
    };
    static constexpr Flag flags[] = {
        {"is_enabled", "set_enabled", "enabled", &Entry::enabled, [](const Entry& e) { return e.kind != Kind::Menu; },
         "a menu is always enabled"},
        {"is_checked", "set_checked", "checked", &Entry::checked, [](const Entry& e) { return e.kind == Kind::Check; },
         "only a check item is checked"},
    };
    for (const auto& flag : flags) {
        on_entry(flag.query, [&flag](std::uint32_t, Entry& entry, const json&) -> Answer {
            if (!flag.applies(entry))
                return std::unexpected(flag.refusal);
            return json(entry.*flag.member);
        });
        on_entry(flag.setter, [&impl, &flag](std::uint32_t, Entry& entry, const json& args) -> Answer {
            const auto value = args.value(flag.key, json(nullptr));
            if (!flag.applies(entry))
                return std::unexpected(flag.refusal);
            if (!value.is_boolean())
                return std::unexpected(std::string(flag.key) + " must be true or false");
            entry.*flag.member = value.get<bool>();
            impl.refresh_page_menus();
            return json(nullptr);
        });
    }
    on_entry("set_accelerator", [&impl](std::uint32_t, Entry& entry, const json& args) -> Answer {
        if (holds_items(entry.kind) || entry.kind == Kind::Predefined)
            return std::unexpected("only an item takes an accelerator");
        const auto accelerator = args.value("accelerator", json(nullptr));
        if (accelerator.is_null()) {
            entry.accelerator.clear();
        } else {
            auto read = accelerator.is_string() ? read_accelerator(accelerator.get<std::string>()) : std::nullopt;
            if (!read)
                return std::unexpected("invalid accelerator");
            entry.accelerator = *read;
        }
        impl.refresh_page_menus();
        return json(nullptr);
    });
    on_entry("set_icon", [&impl](std::uint32_t, Entry& entry, const json& args) -> Answer {
        if (entry.kind != Kind::Icon)
            return std::unexpected("only an icon item has an icon");
        auto icon = icon_of(impl, args.value("icon", json(nullptr)));
        if (!icon)
            return std::unexpected(icon.error());
        entry.icon = *icon;
        return json(nullptr);
    });

    // Pop-up at a point of the page's window (logical pixels), or where the pointer is.
    on_entry("popup", [&impl](std::uint32_t, Entry& menu, const json& args) -> Answer {
        if (!holds_items(menu.kind))
            return std::unexpected("only a menu or submenu pops up");
        const auto label = args.value("window", json(menu.window));
        auto found = label.is_string() ? impl.windows.find(label.get<std::string>()) : impl.windows.end();
        if (found == impl.windows.end() || found->first != menu.window)
            return std::unexpected("a page may show its menus only in its own window");
        auto& state = *found->second->state();
        GdkWindow* surface = state.window ? gtk_widget_get_window(GTK_WIDGET(state.window)) : nullptr;
        if (!surface)
            return std::unexpected("the window is not shown");
        GdkRectangle at{0, 0, 1, 1};
        const auto point = args.value("at", json(nullptr));
        if (point.is_object() && point.value("x", json()).is_number() && point.value("y", json()).is_number()) {
            at.x = static_cast<int>(point["x"].get<double>());
            at.y = static_cast<int>(point["y"].get<double>());
        } else if (GdkDisplay* display = gdk_window_get_display(surface)) {
            if (GdkSeat* seat = gdk_display_get_default_seat(display))
                gdk_window_get_device_position(surface, gdk_seat_get_pointer(seat), &at.x, &at.y, nullptr);
        }
        GtkWidget* popup = gtk_menu_new();
        detail::fill_menu(popup, widget_items(impl, menu), chooser(impl));
        // The window keeps its last pop-up; the next one replaces it.
        gtk_menu_attach_to_widget(GTK_MENU(popup), GTK_WIDGET(state.window), nullptr);
        g_object_set_data_full(G_OBJECT(state.window), "zr-popup", popup,
                               [](gpointer old) { gtk_widget_destroy(GTK_WIDGET(old)); });
        gtk_menu_popup_at_rect(GTK_MENU(popup), surface, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
        return json(nullptr);
    });

    // Menu bars: the application's menu stands in every window that has none of its own.
    auto previous = [&impl](std::optional<std::uint32_t> rid) -> json {
        auto found = rid ? impl.menus.find(*rid) : impl.menus.end();
        return found == impl.menus.end() ? json(nullptr) : item_ref(found->first, found->second->kind);
    };
    on_entry("set_as_app_menu", [&impl, previous](std::uint32_t rid, Entry& menu, const json&) -> Answer {
        if (menu.kind != Kind::Menu)
            return std::unexpected("only a menu can be the application's menu");
        auto old = previous(impl.app_menu);
        impl.app_menu = rid;
        impl.refresh_page_menus();
        return old;
    });
    on_entry("set_as_window_menu", [&impl, previous](std::uint32_t rid, Entry& menu, const json& args) -> Answer {
        if (menu.kind != Kind::Menu)
            return std::unexpected("only a menu can be a window's menu");
        const auto label = args.value("window", json(menu.window));
        if (!label.is_string() || label.get<std::string>() != menu.window || !impl.windows.contains(menu.window))
            return std::unexpected("a page may set the menu of its own window only");
        auto found = impl.window_menus.find(menu.window);
        auto old = previous(found == impl.window_menus.end() ? std::nullopt : std::optional(found->second));
        impl.window_menus[menu.window] = rid;
        impl.refresh_page_menus();
        return old;
    });
    // This desktop has no application-wide Help or Window menus of the system's own.
    on_entry("set_as_help_menu_for_nsapp", [](std::uint32_t, Entry&, const json&) -> Answer { return json(nullptr); });
    on_entry("set_as_windows_menu_for_nsapp", [](std::uint32_t, Entry&, const json&) -> Answer { return json(nullptr); });

    // ---- tray ----
    app.register_operation("tray", "new", [&app, &impl, reject](std::shared_ptr<PluginCall> call) {
        const auto args = detail::call_args(*call);
        const auto options = args.value("options", json::object());
        if (!options.is_object())
            return reject(*call, "options must be an object");
        const auto rid = impl.next_resource;
        const auto id_value = options.value("id", json(nullptr));
        if (!id_value.is_null() && !id_value.is_string())
            return reject(*call, "an id must be text");
        const std::string id = id_value.is_string() ? id_value.get<std::string>() : "tray-" + std::to_string(rid);
        if (plugins::Tray::find(id))
            return reject(*call, "a tray icon with this id exists");
        auto icon = icon_of(impl, options.value("icon", json(nullptr)));
        if (!icon)
            return reject(*call, icon.error());
        auto menu = tray_menu_of(impl, options.value("menu", json(nullptr)));
        if (!menu)
            return reject(*call, menu.error());
        std::optional<std::filesystem::path> folder;
        if (const auto value = options.value("tempDirPath", json(nullptr)); !value.is_null()) {
            if (!value.is_string() || !allowed_icon_folder(value.get<std::string>()))
                return reject(*call, "path not allowed");
            folder = value.get<std::string>();
        }
        const auto tooltip = options.value("tooltip", json(nullptr));
        auto handler = handler_of(*call, args);
        auto tray = plugins::Tray::create(
            app, id, std::nullopt, tooltip.is_string() ? tooltip.get<std::string>() : std::string(), {}, chooser(impl),
            [handler, id] {
                if (handler)
                    handler->send(detail::dump_json(json{{"type", "Click"}, {"id", id}}));
            });
        if (!tray)
            return reject(*call, "the tray icon could not be made");
        if (folder)
            tray->set_icon_folder(*folder);
        if (*icon)
            tray->set_icon(window_icon_of(*icon));
        if (const auto title = options.value("title", json(nullptr)); title.is_string())
            tray->set_title(title.get<std::string>());
        Impl::PageTray page_tray{tray, *menu, handler};
        page_tray.icon_as_template = options.value("iconAsTemplate", json(false)).is_boolean() && options.value("iconAsTemplate", false);
        for (const char* key : {"menuOnLeftClick", "showMenuOnLeftClick"})
            if (const auto value = options.value(key, json(nullptr)); value.is_boolean())
                page_tray.menu_on_left_click = value.get<bool>();
        impl.next_resource++;
        impl.trays[rid] = std::move(page_tray);
        impl.refresh_page_menus();
        call->resolve(detail::dump_json(json::array({rid, id})));
    });
    app.register_operation("tray", "get_by_id", [&impl](std::shared_ptr<PluginCall> call) {
        const auto id = detail::call_args(*call).value("id", json(nullptr));
        for (const auto& [rid, tray] : impl.trays)
            if (id.is_string() && tray.tray->id() == id.get<std::string>())
                return call->resolve(std::to_string(rid));
        call->resolve("null");
    });
    app.register_operation("tray", "remove_by_id", [&impl](std::shared_ptr<PluginCall> call) {
        const auto id = detail::call_args(*call).value("id", json(nullptr));
        std::erase_if(impl.trays, [&](const auto& item) { return id.is_string() && item.second.tray->id() == id.get<std::string>(); });
        call->resolve("null");
    });
    auto on_tray = [&app, &impl, reject](std::string operation, std::function<std::expected<void, std::string>(Impl::PageTray&, const json&)> act) {
        app.register_operation("tray", std::move(operation), [&impl, reject, act](std::shared_ptr<PluginCall> call) {
            const auto args = detail::call_args(*call);
            const auto rid = args.value("rid", json(nullptr));
            auto found = rid.is_number_unsigned() ? impl.trays.find(rid.get<std::uint32_t>()) : impl.trays.end();
            if (found == impl.trays.end())
                return reject(*call, "resource id invalid");
            if (auto done = act(found->second, args); !done)
                return reject(*call, done.error());
            call->resolve("null");
        });
    };
    using Done = std::expected<void, std::string>;
    auto set_icon = [&impl](Impl::PageTray& tray, const json& args) -> Done {
        auto icon = icon_of(impl, args.value("icon", json(nullptr)));
        if (!icon)
            return std::unexpected(icon.error());
        tray.tray->set_icon(window_icon_of(*icon));
        return {};
    };
    on_tray("set_icon", set_icon);
    on_tray("set_icon_with_as_template", [set_icon](Impl::PageTray& tray, const json& args) -> Done {
        auto done = set_icon(tray, args);
        if (done)
            tray.icon_as_template = args.value("asTemplate", json(false)).is_boolean() && args.value("asTemplate", false);
        return done;
    });
    on_tray("set_menu", [&impl](Impl::PageTray& tray, const json& args) -> Done {
        auto menu = tray_menu_of(impl, args.value("menu", json(nullptr)));
        if (!menu)
            return std::unexpected(menu.error());
        tray.menu = *menu;
        impl.refresh_page_menus();
        return {};
    });
    // Kept choices with no effect on this desktop: a template picture is a macOS idea, and the
    // tray hosts here open the menu on a left click anyway.
    static constexpr std::tuple<const char*, const char*, bool Impl::PageTray::*> kept[] = {
        {"set_icon_as_template", "asTemplate", &Impl::PageTray::icon_as_template},
        {"set_show_menu_on_left_click", "onLeft", &Impl::PageTray::menu_on_left_click},
    };
    for (const auto& [operation, key, member] : kept)
        on_tray(operation, [key, member](Impl::PageTray& tray, const json& args) -> Done {
            auto value = flag_of(args, key);
            if (!value)
                return std::unexpected(value.error());
            tray.*member = *value;
            return {};
        });
    on_tray("set_temp_dir_path", [](Impl::PageTray& tray, const json& args) -> Done {
        const auto path = args.value("path", json(nullptr));
        if (!path.is_string() || !allowed_icon_folder(path.get<std::string>()))
            return std::unexpected("path not allowed");
        tray.tray->set_icon_folder(path.get<std::string>());
        return {};
    });
    // Texts of the tray icon; null clears one.
    static constexpr std::tuple<const char*, const char*, void (plugins::Tray::*)(const std::string&)> texts[] = {
        {"set_title", "title", &plugins::Tray::set_title},
        {"set_tooltip", "tooltip", &plugins::Tray::set_tooltip},
    };
    for (const auto& [operation, key, setter] : texts)
        on_tray(operation, [key, setter](Impl::PageTray& tray, const json& args) -> Done {
            const auto value = args.value(key, json(nullptr));
            if (!value.is_null() && !value.is_string())
                return std::unexpected("a " + std::string(key) + " must be text");
            ((*tray.tray).*setter)(value.is_string() ? value.get<std::string>() : std::string());
            return {};
        });
    on_tray("set_visible", [](Impl::PageTray& tray, const json& args) -> Done {
        auto visible = flag_of(args, "visible");
        if (!visible)
            return std::unexpected(visible.error());
        tray.tray->set_visible(*visible);
        return {};
    });
}

}  // namespace zr_shell

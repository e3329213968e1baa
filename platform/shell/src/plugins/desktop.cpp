#include "zr_shell/plugins/desktop.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <fstream>

#include "../call_json.hpp"
#include "zr_json/json.hpp"
#include "zr_log/log.hpp"
#include "zr_shell/app.hpp"

namespace zr_shell::plugins {
namespace {

constexpr const char* kDesktopTarget = "zr_shell.opener";

std::expected<void, std::string> launch_default(const std::string& uri) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        std::string message = error ? error->message : "no application for the address";
        g_clear_error(&error);
        return std::unexpected(message);
    }
    return {};
}

// Links opened in a new window (or with ctrl or shift) go to the desktop's default browser.
constexpr const char* kLinkScript = R"JS((function () {
  if (window.__ZR_OPENER__) return;
  window.__ZR_OPENER__ = true;
  window.addEventListener("click", function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    var a = e.target && e.target.closest ? e.target.closest("a") : null;
    if (!a || !a.href) return;
    if (!(a.target === "_blank" || e.ctrlKey || e.shiftKey)) return;
    var url;
    try { url = new URL(a.href); } catch (_) { return; }
    if (["http:", "https:", "mailto:", "tel:"].indexOf(url.protocol) < 0) return;
    e.preventDefault();
    window.__ZR_INTERNALS__.invoke("plugin:opener|open_url", { url: url.href }).catch(function () {});
  });
})();)JS";


}  // namespace

Opener::Opener(Launcher launcher) : launcher_(launcher ? std::move(launcher) : Launcher(launch_default)) {}

std::expected<void, std::string> Opener::open_url(const std::string& url) const { return launcher_(url); }

std::expected<void, std::string> Opener::open_path(const std::filesystem::path& path) const {
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    std::string text = uri;
    g_free(uri);
    g_object_unref(file);
    return launcher_(text);
}

std::expected<void, std::string> Opener::reveal(const std::filesystem::path& path) const {
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    std::string text = uri;
    g_free(uri);
    g_object_unref(file);
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus) {
        const char* uris[] = {text.c_str(), nullptr};
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
            "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr,
            &error);
        g_object_unref(bus);
        if (reply) {
            g_variant_unref(reply);
            return {};
        }
    }
    g_clear_error(&error);
    return open_path(path.parent_path());
}

void Opener::attach(App& app) const {
    auto self = std::make_shared<Opener>(*this);
    app.register_group("opener");
    app.add_init_script("opener", kLinkScript);
    app.register_operation("opener", "open_url", [self](std::shared_ptr<PluginCall> call) {
        const auto args = detail::call_args(*call);
        if (args.contains("with") && !args["with"].is_null())
            return call->reject(json_string("Not allowed to open url with a named application"));
        if (!args.contains("url") || !args["url"].is_string() || !scope_admits(call->scopes(), call->args_json()))
            return call->reject(json_string("Not allowed to open url " + args.value("url", std::string{})));
        auto opened = self->open_url(args["url"].get<std::string>());
        if (!opened) {
            ZR_WARN(kDesktopTarget, "the address did not open", {"error", opened.error()});
            return call->reject(json_string(opened.error()));
        }
        call->resolve("null");
    });
    app.register_operation("opener", "reveal_item_in_dir", [self](std::shared_ptr<PluginCall> call) {
        const auto args = detail::call_args(*call);
        std::vector<std::string> paths;
        if (args.contains("paths") && args["paths"].is_array()) {
            for (const auto& item : args["paths"])
                if (item.is_string())
                    paths.push_back(item.get<std::string>());
        } else if (args.contains("path") && args["path"].is_string()) {
            paths.push_back(args["path"].get<std::string>());
        }
        for (const auto& path : paths) {
            if (!std::filesystem::path(path).is_absolute())
                return call->reject(json_string("not an absolute path: " + path));
            if (auto shown = self->reveal(path); !shown)
                return call->reject(json_string(shown.error()));
        }
        call->resolve("null");
    });
}

std::optional<std::string> locale_tag(std::string_view posix) {
    if (auto at = posix.find_first_of(".@"); at != std::string_view::npos)
        posix = posix.substr(0, at);
    if (posix.empty() || posix == "C" || posix == "POSIX")
        return std::nullopt;
    std::string tag(posix);
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tag;
}

OsFacts os_facts() {
    OsFacts facts;
    facts.host_name = g_get_host_name();
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = g_getenv(variable);
        if (value && *value) {
            facts.locale = locale_tag(value);
            break;
        }
    }
    if (const char* language = g_getenv("LANGUAGE"); language && *language) {
        std::string_view list = language;
        while (!list.empty()) {
            const auto colon = list.find(':');
            if (auto tag = locale_tag(list.substr(0, colon)))
                facts.locales.push_back(*tag);
            list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
        }
    }
    if (facts.locale && std::find(facts.locales.begin(), facts.locales.end(), *facts.locale) == facts.locales.end())
        facts.locales.insert(facts.locales.begin(), *facts.locale);
    if (facts.locale)
        if (auto dash = facts.locale->find('-'); dash != std::string::npos && facts.locale->size() - dash - 1 == 2)
            facts.region = facts.locale->substr(dash + 1);

    if (const char* tz = g_getenv("TZ"); tz && *tz) {
        std::string_view zone = tz;
        if (zone.starts_with(':'))
            zone.remove_prefix(1);
        if (auto at = zone.find("zoneinfo/"); at != std::string_view::npos)
            zone = zone.substr(at + 9);
        if (!zone.empty() && zone.find('/') != std::string_view::npos)
            facts.time_zone = std::string(zone);
    }
    if (!facts.time_zone) {
        std::ifstream in("/etc/timezone");
        std::string line;
        if (std::getline(in, line) && !line.empty())
            facts.time_zone = line;
    }
    if (!facts.time_zone) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink("/etc/localtime", error).string();
        if (auto at = target.find("zoneinfo/"); !error && at != std::string::npos)
            facts.time_zone = target.substr(at + 9);
    }
    return facts;
}

void clipboard_write_text(const std::string& text) {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), static_cast<gint>(text.size()));
    gtk_clipboard_store(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
}

std::optional<std::string> clipboard_read_text() {
    gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    if (!text)
        return std::nullopt;
    std::string out = text;
    g_free(text);
    return out;
}

AppPaths app_paths(std::string_view identifier) {
    AppPaths paths;
    const std::string id(identifier);
    paths.config = std::filesystem::path(g_get_user_config_dir()) / id;
    paths.local_data = std::filesystem::path(g_get_user_data_dir()) / id;
    paths.cache = std::filesystem::path(g_get_user_cache_dir()) / id;
    std::error_code error;
    paths.resources = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    paths.home = g_get_home_dir();
    paths.temp = g_get_tmp_dir();
    return paths;
}

void attach_desktop_groups(App& app) {
    for (const char* group : {"clipboard-manager", "os", "process", "deep-link", "updater", "window-state",
                              "single-instance", "dialog", "notification"})
        app.register_group(group);
    app.register_operation("clipboard-manager", "write_text", [](std::shared_ptr<PluginCall> call) {
        const auto args = detail::call_args(*call);
        std::string text;
        if (args.contains("text") && args["text"].is_string())
            text = args["text"].get<std::string>();
        else if (args.contains("data") && args["data"].is_object())
            text = args["data"].value("plainText", nlohmann::json::object()).value("text", "");
        clipboard_write_text(text);
        call->resolve("null");
    });

    // Path operations work on texts only; resolve_directory names the application's folders.
    const std::string identifier = app.identity().identifier;
    auto path_op = [&app](const char* name, std::function<nlohmann::json(const nlohmann::json&)> work) {
        app.register_operation("path", name, [work](std::shared_ptr<PluginCall> call) {
            try {
                call->resolve(detail::dump_json(work(detail::call_args(*call))));
            } catch (const std::exception& e) {
                call->reject(json_string(e.what()));
            }
        });
    };
    auto text_arg = [](const nlohmann::json& args, const char* key) {
        if (!args.contains(key) || !args[key].is_string())
            throw std::invalid_argument(std::string("missing text argument ") + key);
        return std::filesystem::path(args[key].get<std::string>());
    };
    path_op("basename", [text_arg](const nlohmann::json& a) { return text_arg(a, "path").filename().string(); });
    path_op("dirname", [text_arg](const nlohmann::json& a) { return text_arg(a, "path").parent_path().string(); });
    path_op("extname", [text_arg](const nlohmann::json& a) {
        auto extension = text_arg(a, "path").extension().string();
        return extension.empty() ? extension : extension.substr(1);
    });
    path_op("is_absolute", [text_arg](const nlohmann::json& a) { return text_arg(a, "path").is_absolute(); });
    path_op("normalize", [text_arg](const nlohmann::json& a) { return text_arg(a, "path").lexically_normal().string(); });
    path_op("join", [](const nlohmann::json& a) {
        std::filesystem::path out;
        for (const auto& part : a.value("paths", nlohmann::json::array()))
            if (part.is_string())
                out /= part.get<std::string>();
        return out.lexically_normal().string();
    });
    path_op("resolve", [](const nlohmann::json& a) {
        std::filesystem::path out = std::filesystem::current_path();
        for (const auto& part : a.value("paths", nlohmann::json::array()))
            if (part.is_string())
                out /= part.get<std::string>();
        return out.lexically_normal().string();
    });
    path_op("resolve_directory", [identifier](const nlohmann::json& a) {
        const auto paths = app_paths(identifier);
        const std::string directory = a.contains("directory") && a["directory"].is_string() ? a["directory"].get<std::string>() : "";
        std::filesystem::path base;
        if (directory == "AppConfig") base = paths.config;
        else if (directory == "AppData" || directory == "AppLocalData") base = paths.local_data;
        else if (directory == "AppCache") base = paths.cache;
        else if (directory == "Resource") base = paths.resources;
        else if (directory == "Home") base = paths.home;
        else if (directory == "Temp") base = paths.temp;
        else throw std::invalid_argument("unknown directory " + directory);
        if (a.contains("path") && a["path"].is_string())
            base /= a["path"].get<std::string>();
        return base.lexically_normal().string();
    });
}

}  // namespace zr_shell::plugins

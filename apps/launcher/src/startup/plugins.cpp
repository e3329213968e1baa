#include "startup/plugins.hpp"

#include <boost/url/parse.hpp>
#include <nlohmann/json.hpp>

#include <cstdlib>

namespace zorvanta_launcher_lib::plugins {

std::string reset_script(std::int64_t at_ms) {
    auto literal = [](std::string_view text) { return nlohmann::json(std::string(text)).dump(); };
    return "(function () { try { var k = " + literal("zr.reset") + ", s = " + literal(std::to_string(at_ms)) + ", f = " +
           literal("zr.freshStart") +
           "; if (window.localStorage.getItem(k) === s) return; window.localStorage.clear(); "
           "window.localStorage.setItem(k, s); window.localStorage.setItem(f, \"1\"); } catch (e) {} })();";
}

std::string language_script(const zr_lang::SystemLocale& system) {
    std::string object;
    try {
        nlohmann::ordered_json facts;
        facts["language"] = system.locale ? nlohmann::ordered_json(*system.locale) : nlohmann::ordered_json(nullptr);
        facts["timeZone"] = system.time_zone ? nlohmann::ordered_json(*system.time_zone) : nlohmann::ordered_json(nullptr);
        facts["region"] = system.region ? nlohmann::ordered_json(*system.region) : nlohmann::ordered_json(nullptr);
        object = facts.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    } catch (const std::exception&) {
        object = "{}";
    }
    return "window.__ZR_SYSTEM__ = " + object + ";";
}

std::filesystem::path window_state_file() {
    if (const char* dir = std::getenv("ZORVANTA_LAUNCHER_DATA_DIR"); dir != nullptr && dir[0] != '\0')
        return std::filesystem::path(dir) / ".window-state-v2.json";
    return ".window-state-v2.json";
}

std::optional<std::string> autostart_name(const zr_data::LauncherIdentity& identity) {
    if (!identity.instance) return std::nullopt;
    return identity.window_title("Zorvanta Launcher");
}

std::optional<std::string> handed_over_link(const std::vector<std::string>& arguments, const std::vector<std::string>& schemes) {
    if (arguments.size() != 2) return std::nullopt;
    auto url = boost::urls::parse_uri(arguments[1]);
    if (!url) return std::nullopt;
    std::string scheme(url->scheme());
    for (auto& c : scheme)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const auto& known : schemes)
        if (scheme == known) return arguments[1];
    return std::nullopt;
}

}  // namespace zorvanta_launcher_lib::plugins

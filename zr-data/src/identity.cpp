#include "zr_data/identity.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <ctime>

namespace zr_data {
namespace fs = std::filesystem;
namespace {

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
        if (extra == 4 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

// The instance name written as a quoted, escaped text for the error message.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(c));
                else out.push_back(c);
        }
    }
    return out + "\"";
}

std::string comparable_text(const fs::path& path) {
    std::string text = path.string();
    for (auto& c : text)
        if (c == '\\') c = '/';
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

bool same_components(const fs::path& a, const fs::path& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const fs::path& x, const fs::path& y) { return x.native() == y.native(); });
}

// The components of a path without the empty component a trailing "/" leaves.
fs::path without_trailing_empty(const fs::path& path) {
    fs::path out;
    for (const auto& part : path)
        if (!part.empty()) out /= part;
    return out;
}

std::optional<fs::path> xdg_folder(const char* variable, const char* fallback) {
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') return fs::path(value);
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return std::nullopt;
    return fs::path(home) / fallback;
}

}  // namespace

LauncherIdentity LauncherIdentity::installed() {
    std::string id(release_identifier);
    return {id, id, id, std::string(release_folder_name), std::nullopt};
}

std::expected<LauncherIdentity, std::string> LauncherIdentity::resolve(bool debug_build,
                                                                       std::optional<std::string_view> instance_variable) {
    if (!debug_build) return installed();
    std::string_view name;
    if (instance_variable && valid_utf8(*instance_variable)) {
        name = *instance_variable;
        while (!name.empty() && is_white(name.front())) name.remove_prefix(1);
        while (!name.empty() && is_white(name.back())) name.remove_suffix(1);
    }
    if (name.empty()) name = "dev";
    bool valid = name.size() <= 32 && name.front() != '-';
    for (char c : name) valid = valid && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-');
    if (!valid)
        return std::unexpected(fmt::format("{} must be 1-32 characters of a-z, 0-9 and '-' (got {})",
                                           "ZORVANTA_LAUNCHER_INSTANCE", quoted(name)));
    auto identifier = fmt::format("{}.debug.{}", release_identifier, name);
    return LauncherIdentity{identifier, identifier, identifier, fmt::format("{}-debug-{}", release_folder_name, name),
                            std::string(name)};
}

std::string LauncherIdentity::window_title(std::string_view title) const {
    if (!instance) return std::string(title);
    return fmt::format("{} (debug {})", title, *instance);
}

std::expected<void, std::string> refuse_installed_root(const LauncherIdentity& identity, const fs::path& chosen,
                                                       std::span<const fs::path> installed_roots) {
    if (!identity.instance) return {};
    for (const auto& installed : installed_roots) {
        std::error_code a_error, b_error;
        auto a = fs::canonical(chosen, a_error);
        auto b = fs::canonical(installed, b_error);
        bool conflict = false;
        if (!a_error && !b_error) conflict = a.native() == b.native() || same_components(a, b);
        if (!conflict) conflict = same_components(without_trailing_empty(chosen), without_trailing_empty(installed)) &&
                                  !chosen.empty() && !installed.empty();
        if (!conflict) conflict = comparable_text(chosen) == comparable_text(installed);
        if (conflict)
            return std::unexpected(fmt::format(
                "a debug build never opens the installed launcher's data folder ({}); pick another ZORVANTA_LAUNCHER_DATA_DIR",
                installed.string()));
    }
    return {};
}

std::optional<fs::path> data_home() { return xdg_folder("XDG_DATA_HOME", ".local/share"); }
std::optional<fs::path> config_home() { return xdg_folder("XDG_CONFIG_HOME", ".config"); }

bool is_launcher_log_file(const fs::path& relative) {
    auto parent = relative.parent_path();
    if (parent.empty() || std::distance(parent.begin(), parent.end()) != 1 || parent.native() != "logs") return false;
    auto name = relative.filename().string();
    return name.size() >= 9 && name.starts_with("launcher.");
}

std::string file_stamp(std::chrono::system_clock::time_point when) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d-%H%M", &local);
    return fmt::format("zorvanta-destek-{}.zip", buffer);
}

}  // namespace zr_data

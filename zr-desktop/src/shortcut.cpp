#include "zr_desktop/shortcut.hpp"

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace zr_desktop {

namespace fs = std::filesystem;

namespace {

bool control(unsigned char c) { return c < 0x20 || c == 0x7f; }

std::optional<std::string> read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string failure(const fs::path& path, const std::error_code& error) { return path.string() + ": " + error.message(); }

}  // namespace

std::string desktop_entry_value(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (control(static_cast<unsigned char>(c))) continue;
        if (c == '\\') out += "\\\\";
        else out.push_back(c);
    }
    return out;
}

std::string desktop_exec_argument(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (control(static_cast<unsigned char>(c))) continue;
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
        if (c == '%') quoted.push_back('%');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    // The value as a whole is a string of the format too: its backslashes are escaped again.
    return desktop_entry_value(quoted);
}

std::string desktop_entry_text(const DesktopShortcut& shortcut) {
    std::string out = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    out += "Name=" + desktop_entry_value(shortcut.name) + "\n";
    out += "Comment=" + desktop_entry_value(shortcut.comment) + "\n";
    out += "Exec=" + desktop_exec_argument(shortcut.executable.string()) + " " + desktop_exec_argument(shortcut.link) + "\n";
    if (shortcut.icon) out += "Icon=" + desktop_entry_value(shortcut.icon->string()) + "\n";
    out += "Terminal=false\nCategories=Game;\nStartupNotify=true\n";
    return out;
}

std::string shortcut_file_stem(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (control(static_cast<unsigned char>(c))) continue;
        out.push_back(c == '/' || c == '\\' ? '_' : c);
    }
    const auto first = out.find_first_not_of(" .");
    out = first == std::string::npos ? std::string() : out.substr(first);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out.empty() ? "Minecraft" : out;
}

std::optional<fs::path> desktop_folder(const std::optional<std::string>& home, const std::optional<std::string>& config_home) {
    return xdg_user_folder("DESKTOP", home, config_home);
}

std::optional<fs::path> xdg_user_folder(std::string_view name, const std::optional<std::string>& home,
                                        const std::optional<std::string>& config_home) {
    if (!home || home->empty()) return std::nullopt;
    const fs::path config = config_home && fs::path(*config_home).is_absolute() ? fs::path(*config_home)
                                                                                : fs::path(*home) / ".config";
    auto text = read_text(config / "user-dirs.dirs");
    if (!text) return std::nullopt;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string key = "XDG_" + std::string(name) + "_DIR=";
        if (!line.starts_with(key)) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.starts_with("$HOME")) value = *home + value.substr(5);
        if (value.empty() || !fs::path(value).is_absolute()) return std::nullopt;
        return fs::path(value);
    }
    return std::nullopt;
}

std::expected<fs::path, std::string> write_desktop_shortcut(const fs::path& folder, const DesktopShortcut& shortcut) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return std::unexpected(failure(folder, error));
    const auto stem = shortcut_file_stem(shortcut.name);
    const auto link_line = desktop_exec_argument(shortcut.link);
    std::optional<fs::path> target;
    for (int n = 1; n <= 99 && !target; ++n) {
        auto candidate = folder / (stem + (n == 1 ? std::string() : " (" + std::to_string(n) + ")") + ".desktop");
        if (!fs::exists(candidate, error)) target = candidate;
        else if (auto text = read_text(candidate); text && text->find(link_line) != std::string::npos) target = candidate;
    }
    if (!target) return std::unexpected("invalid input: no free file name for " + stem);
    // Written beside and renamed, so a desktop never shows half a file.
    auto temporary = *target;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << desktop_entry_text(shortcut);
        out.flush();
        if (!out) return std::unexpected(temporary.string() + ": could not write");
    }
    if (::chmod(temporary.c_str(), 0755) != 0) {
        auto text = failure(temporary, std::error_code(errno, std::system_category()));
        fs::remove(temporary, error);
        return std::unexpected(text);
    }
    fs::rename(temporary, *target, error);
    if (error) return std::unexpected(failure(*target, error));
    return *target;
}

}  // namespace zr_desktop

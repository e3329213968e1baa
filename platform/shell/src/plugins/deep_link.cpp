#include "zr_shell/plugins/deep_link.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "zr_json/json.hpp"
#include "zr_shell/app.hpp"

namespace zr_shell::plugins {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool write_atomically(const std::filesystem::path& file, const std::string& text) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    const auto temporary = file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out)
            return false;
    }
    std::filesystem::rename(temporary, file, error);
    return !error;
}

}  // namespace

std::string desktop_exec_quote(std::string_view argument) {
    const bool plain = !argument.empty() &&
                       argument.find_first_of(" \t\n\"'\\><~|&;$*?#()`=%") == std::string_view::npos;
    std::string out;
    if (plain) {
        out = argument;
    } else {
        out = "\"";
        for (char c : argument) {
            if (c == '"' || c == '`' || c == '$' || c == '\\')
                out += '\\';
            out += c;
        }
        out += "\"";
    }
    // A literal percent sign is doubled in every Exec argument.
    std::string escaped;
    for (char c : out)
        escaped += c == '%' ? std::string("%%") : std::string(1, c);
    return escaped;
}

DeepLinks::DeepLinks(std::vector<std::string> schemes) {
    for (auto& scheme : schemes)
        schemes_.push_back(lower(scheme));
}

std::optional<std::string> DeepLinks::scheme_of(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    const auto scheme = url.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme[0])))
        return std::nullopt;
    for (char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == ' ')
            return std::nullopt;
    return lower(scheme);
}

bool DeepLinks::registered(std::string_view url) const {
    auto scheme = scheme_of(url);
    return scheme && std::find(schemes_.begin(), schemes_.end(), *scheme) != schemes_.end();
}

void DeepLinks::set_start_arguments(const std::vector<std::string>& args) {
    current_.clear();
    for (std::size_t i = 1; i < args.size(); ++i)
        if (registered(args[i]))
            current_.push_back(args[i]);
}

std::vector<std::string> DeepLinks::current() const { return current_; }

bool DeepLinks::hand_over(App& app, const std::vector<std::string>& args) {
    if (args.size() != 2 || !registered(args[1]))
        return false;
    current_ = {args[1]};
    app.emit(kNewUrlEvent, nlohmann::json::array({args[1]}).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return true;
}

std::expected<void, std::string> DeepLinks::register_desktop(std::string_view identifier, std::string_view name,
                                                             const std::filesystem::path& executable,
                                                             const std::filesystem::path& data_home,
                                                             const std::filesystem::path& config_home) const {
    const std::string file_name = std::string(identifier) + "-handler.desktop";
    std::ostringstream entry;
    entry << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << desktop_exec_quote(executable.string())
          << " %u\nTerminal=false\nNoDisplay=true\nMimeType=";
    for (const auto& scheme : schemes_)
        entry << "x-scheme-handler/" << scheme << ";";
    entry << "\n";
    if (!write_atomically(data_home / "applications" / file_name, entry.str()))
        return std::unexpected("cannot write " + (data_home / "applications" / file_name).string());

    // Keep every other line of mimeapps.list; set our schemes under [Default Applications].
    const auto list = config_home / "mimeapps.list";
    std::vector<std::string> lines;
    {
        std::ifstream in(list);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    auto ours = [&](const std::string& line) {
        for (const auto& scheme : schemes_)
            if (line.starts_with("x-scheme-handler/" + scheme + "="))
                return true;
        return false;
    };
    std::erase_if(lines, ours);
    auto section = std::find(lines.begin(), lines.end(), "[Default Applications]");
    if (section == lines.end()) {
        lines.push_back("[Default Applications]");
        section = std::prev(lines.end());
    }
    std::vector<std::string> added;
    for (const auto& scheme : schemes_)
        added.push_back("x-scheme-handler/" + scheme + "=" + file_name);
    lines.insert(std::next(section), added.begin(), added.end());
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    if (!write_atomically(list, text))
        return std::unexpected("cannot write " + list.string());
    return {};
}

}  // namespace zr_shell::plugins

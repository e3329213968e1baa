// Links of the application's own schemes: the ones the process was started with, those handed
// over by a second start, and the desktop registration of the schemes.
#pragma once

#include <expected>
#include <optional>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zr_shell {
class App;
}

namespace zr_shell::plugins {

// The application event raised with a JSON array of link texts.
inline constexpr std::string_view kNewUrlEvent = "deep-link://new-url";

class DeepLinks {
public:
    explicit DeepLinks(std::vector<std::string> schemes);

    // The scheme of `url` (lower case), when it has the form of an absolute URL.
    static std::optional<std::string> scheme_of(std::string_view url);
    bool registered(std::string_view url) const;

    // The process's own arguments (path first): every argument that is a link of a registered
    // scheme becomes a current link.
    void set_start_arguments(const std::vector<std::string>& args);
    std::vector<std::string> current() const;

    // A second start's arguments: exactly one argument besides the path, a link of a
    // registered scheme, becomes the current link and is raised as kNewUrlEvent. True then.
    bool hand_over(App& app, const std::vector<std::string>& args);

    // Writes "<identifier>-handler.desktop" into the applications folder of `data_home` and
    // makes it the default handler of the schemes in its "mimeapps.list" beside `config_home`.
    std::expected<void, std::string> register_desktop(std::string_view identifier, std::string_view name,
                                                       const std::filesystem::path& executable,
                                                       const std::filesystem::path& data_home,
                                                       const std::filesystem::path& config_home) const;

    const std::vector<std::string>& schemes() const { return schemes_; }

private:
    std::vector<std::string> schemes_;
    std::vector<std::string> current_;
};

// Quotes one argument of a desktop entry's Exec key.
std::string desktop_exec_quote(std::string_view argument);

}  // namespace zr_shell::plugins

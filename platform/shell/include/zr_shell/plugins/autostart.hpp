// Starting the application at login: a desktop entry in the XDG autostart folder.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace zr_shell {
class App;
}

namespace zr_shell::plugins {

class Autostart {
public:
    // `config_home` empty: the user's configuration folder ($XDG_CONFIG_HOME or ~/.config).
    Autostart(std::string app_name, std::vector<std::string> args, std::filesystem::path executable,
              std::filesystem::path config_home = {});

    std::filesystem::path file() const;
    std::expected<void, std::string> enable() const;
    std::expected<void, std::string> disable() const;
    bool is_enabled() const;
    // The page operations "plugin:autostart|enable", "disable" and "is_enabled".
    void attach(App& app) const;

private:
    std::string app_name_;
    std::vector<std::string> args_;
    std::filesystem::path executable_;
    std::filesystem::path config_home_;
};

}  // namespace zr_shell::plugins

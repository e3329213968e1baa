#include "zr_shell/plugins/autostart.hpp"

#include <glib.h>

#include <fstream>

#include "zr_shell/app.hpp"
#include "zr_shell/plugins/deep_link.hpp"

namespace zr_shell::plugins {

Autostart::Autostart(std::string app_name, std::vector<std::string> args, std::filesystem::path executable,
                     std::filesystem::path config_home)
    : app_name_(std::move(app_name)),
      args_(std::move(args)),
      executable_(std::move(executable)),
      config_home_(config_home.empty() ? std::filesystem::path(g_get_user_config_dir()) : std::move(config_home)) {}

std::filesystem::path Autostart::file() const {
    // The entry's file name carries the name without characters that file names dislike.
    std::string name;
    for (char c : app_name_)
        name += (c == '/' || c == '\0') ? '_' : c;
    return config_home_ / "autostart" / (name + ".desktop");
}

std::expected<void, std::string> Autostart::enable() const {
    std::string exec = desktop_exec_quote(executable_.string());
    for (const auto& arg : args_)
        exec += " " + desktop_exec_quote(arg);
    const std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + app_name_ +
                             "\nComment=" + app_name_ + " startup script\nExec=" + exec +
                             "\nStartupNotify=false\nTerminal=false\n";
    const auto target = file();
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error)
        return std::unexpected("cannot create " + target.parent_path().string() + ": " + error.message());
    const auto temporary = target.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out)
            return std::unexpected("cannot write " + temporary);
    }
    std::filesystem::rename(temporary, target, error);
    if (error)
        return std::unexpected("cannot write " + target.string() + ": " + error.message());
    return {};
}

std::expected<void, std::string> Autostart::disable() const {
    std::error_code error;
    std::filesystem::remove(file(), error);
    if (error)
        return std::unexpected("cannot remove " + file().string() + ": " + error.message());
    return {};
}

bool Autostart::is_enabled() const {
    std::error_code error;
    return std::filesystem::is_regular_file(file(), error);
}

void Autostart::attach(App& app) const {
    auto self = std::make_shared<Autostart>(*this);
    app.register_group("autostart");
    app.register_operation("autostart", "enable", [self](std::shared_ptr<PluginCall> call) {
        auto done = self->enable();
        done ? call->resolve("null") : call->reject(json_string(done.error()));
    });
    app.register_operation("autostart", "disable", [self](std::shared_ptr<PluginCall> call) {
        auto done = self->disable();
        done ? call->resolve("null") : call->reject(json_string(done.error()));
    });
    app.register_operation("autostart", "is_enabled", [self](std::shared_ptr<PluginCall> call) {
        call->resolve(self->is_enabled() ? "true" : "false");
    });
}

}  // namespace zr_shell::plugins

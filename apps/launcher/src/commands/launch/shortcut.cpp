// A desktop shortcut that starts one instance through the launcher's play link.
#include <sodium.h>

#include <cstdlib>
#include <fstream>

#include "commands/launch/run.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.shortcut.hpp"
#include "state/app_state.hpp"
#include "zr_desktop/link.hpp"
#include "zr_desktop/shortcut.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/instance/store.hpp"

namespace zorvanta_launcher_lib::commands::shortcut {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using error::CmdError;

namespace {

CmdError shortcut_error(std::string details) {
    return CmdError::make("KISAYOL",
                          error::pick("Couldn't create the desktop shortcut.", "Masaüstü kısayolu oluşturulamadı."),
                          std::move(details));
}

std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::expected<std::string, std::string> decode_base64(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    text = first == std::string_view::npos ? std::string_view() : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    std::string bytes(text.size(), '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    if (::sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                            nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::unexpected("invalid base64 at byte " + std::to_string(end ? end - text.data() : 0));
    bytes.resize(length);
    return bytes;
}

}  // namespace

asio::awaitable<std::expected<ShortcutView, CmdError>> instance_shortcut_create(dispatch::CommandContext,
                                                                                std::string instance_id,
                                                                                std::optional<std::string> icon_png) {
    auto state = launch::launcher_state();
    if (!state) co_return std::unexpected(CmdError::unexpected_with("the launcher's state is not ready"));
    auto instance = co_await zr_mc::instance::store::load_instance(state->data_dir() / "instances", instance_id);
    if (!instance) co_return std::unexpected(CmdError::from_mc_error(instance.error()));
    if (!zr_desktop::link::is_valid_instance_id(instance_id))
        co_return std::unexpected(shortcut_error("instance id \"" + instance_id + "\" cannot travel in a link"));
    auto desktop = zr_desktop::desktop_folder(env("HOME"), env("XDG_CONFIG_HOME"));
    if (!desktop) co_return std::unexpected(shortcut_error("no desktop folder"));
    fs::path executable;
    if (auto appimage = env("APPIMAGE"); appimage && !appimage->empty()) {
        executable = *appimage;
    } else {
        std::error_code error;
        executable = fs::read_symlink("/proc/self/exe", error);
        if (error) co_return std::unexpected(shortcut_error(error.message()));
    }
    std::optional<fs::path> icon;
    if (icon_png) {
        auto bytes = decode_base64(*icon_png);
        if (!bytes) co_return std::unexpected(shortcut_error("icon: " + bytes.error()));
        const auto picture = state->data_dir() / "shortcuts" / (instance_id + ".png");
        std::error_code error;
        fs::create_directories(picture.parent_path(), error);
        std::ofstream out(picture, std::ios::binary | std::ios::trunc);
        out << *bytes;
        out.flush();
        if (error || !out) ZR_WARN("zorvanta_launcher_lib::commands::shortcut", "shortcut picture not saved",
                                   {"error", picture.string() + ": could not write"});
        else icon = picture;
    }
    const zr_desktop::DesktopShortcut entry{
        instance->name, executable, "zorvanta://play/" + instance_id,
        error::ui_is_english() ? "Starts " + instance->name + " with Zorvanta Launcher."
                               : instance->name + " kurulumunu Zorvanta Launcher ile başlatır.",
        icon};
    auto written = zr_desktop::write_desktop_shortcut(*desktop, entry);
    if (!written) co_return std::unexpected(shortcut_error(written.error()));
    ZR_INFO("zorvanta_launcher_lib::commands::shortcut", "desktop shortcut created", {"instance", instance_id},
            {"path", *written});
    co_return ShortcutView{written->filename().string()};
}

}  // namespace zorvanta_launcher_lib::commands::shortcut

// Small desktop plug-ins: opener, operating-system facts, clipboard, paths and process.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr_shell {
class App;
}

namespace zr_shell::plugins {

// Opens addresses and files with the desktop's default applications.
class Opener {
public:
    using Launcher = std::function<std::expected<void, std::string>(const std::string& uri)>;
    // `launcher` replaces the desktop's default handler (tests).
    explicit Opener(Launcher launcher = {});

    std::expected<void, std::string> open_url(const std::string& url) const;
    std::expected<void, std::string> open_path(const std::filesystem::path& path) const;
    // Shows the item selected in the file manager, or its folder where that is not offered.
    std::expected<void, std::string> reveal(const std::filesystem::path& path) const;
    // "plugin:opener|open_url" (its scope decides the address; naming an application is
    // refused) and "plugin:opener|reveal_item_in_dir"; and the page script that sends links
    // opened in a new window to open_url.
    void attach(App& app) const;

private:
    Launcher launcher_;
};

struct OsFacts {
    std::string host_name;
    std::optional<std::string> locale;  // BCP 47, "tr-TR"
    std::vector<std::string> locales;   // preferred first
    std::optional<std::string> time_zone;  // IANA name
    std::optional<std::string> region;     // "TR"
};
OsFacts os_facts();
// "tr_TR.UTF-8" -> "tr-TR"; nothing for "C" and "POSIX".
std::optional<std::string> locale_tag(std::string_view posix_locale);

// Clipboard text (main thread).
void clipboard_write_text(const std::string& text);
std::optional<std::string> clipboard_read_text();

struct AppPaths {
    std::filesystem::path config;      // $XDG_CONFIG_HOME/<identifier>
    std::filesystem::path local_data;  // $XDG_DATA_HOME/<identifier>
    std::filesystem::path cache;       // $XDG_CACHE_HOME/<identifier>
    std::filesystem::path resources;   // the executable's folder
    std::filesystem::path home;
    std::filesystem::path temp;
};
AppPaths app_paths(std::string_view identifier);

// Registers the clipboard, path and process groups (the page is granted only what the
// capability table says) and the os group.
void attach_desktop_groups(App& app);

}  // namespace zr_shell::plugins

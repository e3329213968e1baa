// The main window, the shell-wide settings, the content security policy and the plug-in
// settings of the launcher.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::context {

// Plug-in name -> its settings as compact JSON text (object keys sorted).
using PluginSettings = std::unordered_map<std::string, std::string>;

// The directives and sources the stored pages are served under.
zr_shell::ContentSecurityPolicy content_security_policy();
// The directives the shell leaves as configured.
std::vector<std::string> fixed_policy_directives();
zr_shell::WindowSpec main_window_spec();
zr_shell::ShellSettings shell_settings();
PluginSettings plugin_settings();

// The maker's signed content service: its mirrors, tried in this order, and the public halves
// of the keys its content index is signed with (44 characters of base64 each).
struct ContentService {
    std::vector<std::string> mirrors;
    std::vector<std::string> signing_keys;
};
ContentService content_service();

// The link scheme claimed on the desktop.
inline constexpr std::string_view kLinkScheme = "zorvanta";

}  // namespace zorvanta_launcher_lib::context

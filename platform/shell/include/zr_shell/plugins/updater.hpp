// The updater's settings as the application context configures them. Checking, downloading
// and verifying an update belong to the maintenance commands, which take these settings.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace zr_shell::plugins {

struct UpdaterSettings {
    std::vector<std::string> endpoints;
    std::string public_key;  // a minisign public key file, base64
    bool require_signed_version = false;
    std::string windows_install_mode;
};

// Reads the "updater" entry of the plug-in settings.
std::expected<UpdaterSettings, std::string> read_updater_settings(std::string_view json);

// The addresses a check asks: the given ones, else the configured ones; an error when there
// are none, before any request is made.
std::expected<std::vector<std::string>, std::string> update_endpoints(const UpdaterSettings& settings,
                                                                      const std::vector<std::string>& given);

}  // namespace zr_shell::plugins

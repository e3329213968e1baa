#include "zr_shell/plugins/updater.hpp"

#include "zr_json/json.hpp"

namespace zr_shell::plugins {

std::expected<UpdaterSettings, std::string> read_updater_settings(std::string_view json) {
    try {
        const auto value = nlohmann::json::parse(json);
        UpdaterSettings settings;
        for (const auto& endpoint : value.value("endpoints", nlohmann::json::array()))
            settings.endpoints.push_back(endpoint.get<std::string>());
        settings.public_key = value.at("pubkey").get<std::string>();
        settings.require_signed_version = value.value("requireSignedVersion", false);
        if (value.contains("windows"))
            settings.windows_install_mode = value["windows"].value("installMode", "");
        return settings;
    } catch (const std::exception& e) {
        return std::unexpected(std::string("invalid updater settings: ") + e.what());
    }
}

std::expected<std::vector<std::string>, std::string> update_endpoints(const UpdaterSettings& settings,
                                                                      const std::vector<std::string>& given) {
    const auto& endpoints = given.empty() ? settings.endpoints : given;
    if (endpoints.empty())
        return std::unexpected("the updater has no endpoint to ask");
    return endpoints;
}

}  // namespace zr_shell::plugins

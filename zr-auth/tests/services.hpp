// Loopback stand-ins of the identity platform, Xbox Live, XSTS and the game's services, each
// answering its step of a sign-in or renewal with real-shaped tokens, and the settings that
// point the library at them.
#pragma once

#include <memory>
#include <string>

#include "zr_auth/http.hpp"
#include "zr_auth/model.hpp"
#include "zr_testkit/stand_in_server.hpp"

namespace zr_auth_test {

using namespace zr_auth;

// The value of a query parameter of the authorize address, decoded.
inline std::string parameter(const std::string& url, const std::string& name) {
    auto start = url.find("&" + name + "=");
    if (start == std::string::npos) start = url.find("?" + name + "=");
    if (start == std::string::npos) return {};
    start += name.size() + 2;
    const auto raw = url.substr(start, url.find('&', start) - start);
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%') {
            out += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += raw[i] == '+' ? ' ' : raw[i];
        }
    }
    return out;
}

struct Services {
    zr_testkit::StandInServer identity, xbox, xsts, game;
    const std::string ms_access = "EwB" + std::string(50, 'm'), ms_refresh = "M.R3_" + std::string(50, 'r');
    const std::string xbl = "xbl" + std::string(50, 'x'), xsts_token = "xsts" + std::string(50, 's');
    const std::string mc = "eyJhbGciOiJIUzI1NiJ9.eyJ4dWlkIjoiMjUzNTQyOSJ9." + std::string(43, 'g');
    std::shared_ptr<model::AuthConfig> config = std::make_shared<model::AuthConfig>();

    Services() {
        identity.route("POST", "/consumers/oauth2/v2.0/token", zr_testkit::Response::json(
            R"({"access_token":")" + ms_access + R"(","refresh_token":")" + ms_refresh + R"("})"));
        xbox.route("POST", "/user/authenticate", zr_testkit::Response::json(
            R"({"Token":")" + xbl + R"(","DisplayClaims":{"xui":[{"uhs":"uhs-7"}]}})"));
        xsts.route("POST", "/xsts/authorize", zr_testkit::Response::json(
            R"({"Token":")" + xsts_token + R"(","DisplayClaims":{"xui":[{"uhs":"uhs-7"}]}})"));
        game.route("POST", "/authentication/login_with_xbox",
                   zr_testkit::Response::json(R"({"access_token":")" + mc + R"(","expires_in":86400})"));
        game.route("GET", "/minecraft/profile", zr_testkit::Response::json(
            R"({"id":"069a79f444e94726a5befca90e38aaf5","name":"Oyuncu","skins":[],"capes":[]})"));
        config->endpoints.authorize = identity.url("/consumers/oauth2/v2.0/authorize");
        config->endpoints.token = identity.url("/consumers/oauth2/v2.0/token");
        config->endpoints.xbox_user_authenticate = xbox.url("/user/authenticate");
        config->endpoints.xsts_authorize = xsts.url("/xsts/authorize");
        config->endpoints.minecraft_services = game.origin();
    }
    http::SignInClient client() const {
        zr_net::client::ClientConfig settings;
        settings.user_agent = "ZorvantaLauncher/0.0.0-test";
        return {zr_net::client::HttpClient::create(settings, {}).value(), config};
    }
};

}  // namespace zr_auth_test

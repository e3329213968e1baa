// The status of a game server for the page: the featured server of the content index, or one the
// page names, asked with the Server List Ping.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

namespace zr_mc::server::ping {
struct PingOptions;
}

namespace zorvanta_launcher_lib::state {
struct ContentServer;
}

namespace zorvanta_launcher_lib::commands::server {

struct ServerStatusView;

// The name to show and the address to ping of the featured server (else the first of the
// list); none for an empty list or a blank address.
std::optional<std::pair<std::string, std::string>> choose_featured_server(const std::vector<state::ContentServer>& servers);

// The community's own server, pinged when neither the page nor the content index names one.
struct ServerStatusSettings {
    std::string default_address = "play.zorvanta.gg";
};
// The settings in force; tests point the default server at a loopback stand-in.
ServerStatusSettings server_status_settings();
void set_server_status_settings(ServerStatusSettings settings);

// The ping's options for the page: 4 seconds a step, protocol 767, legacy fallback and SRV lookup.
zr_mc::server::ping::PingOptions status_ping_options();

// Pings and answers the view; a server that cannot be asked is reported offline.
boost::asio::awaitable<ServerStatusView> server_status_of(std::optional<std::string> name,
                                                          std::optional<std::string> address);

}  // namespace zorvanta_launcher_lib::commands::server

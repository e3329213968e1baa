#include "commands/server/status.hpp"

#include <algorithm>
#include <mutex>

#include "commands/accounts/views.hpp"
#include "commands/launch/run.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.server.hpp"
#include "state/app_state.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.server.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/server/ping.hpp"

namespace zorvanta_launcher_lib::commands::server {

namespace asio = boost::asio;

namespace {

constexpr const char* target = "zorvanta_launcher_lib::commands::server";
constexpr const char* default_name = "Zorvanta";

std::mutex settings_mutex;
ServerStatusSettings current_settings;

std::string trimmed(std::string_view text) {
    // ASCII blanks and the no-break space, the white space a configuration carries.
    auto blank_front = [](std::string_view t) -> std::size_t {
        if (t.empty()) return 0;
        if (t[0] == ' ' || t[0] == '\t' || t[0] == '\n' || t[0] == '\r' || t[0] == '\f' || t[0] == '\v') return 1;
        return t.starts_with("\xC2\xA0") ? 2 : t.starts_with("\xE3\x80\x80") ? 3 : 0;
    };
    auto blank_back = [](std::string_view t) -> std::size_t {
        if (t.empty()) return 0;
        const char c = t.back();
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') return 1;
        return t.ends_with("\xC2\xA0") ? 2 : t.ends_with("\xE3\x80\x80") ? 3 : 0;
    };
    while (auto n = blank_front(text)) text.remove_prefix(n);
    while (auto n = blank_back(text)) text.remove_suffix(n);
    return std::string(text);
}

std::uint32_t player_figure(std::int64_t value) {
    if (value < 0) return 0;
    return value > static_cast<std::int64_t>(UINT32_MAX) ? UINT32_MAX : static_cast<std::uint32_t>(value);
}

// The featured server of the cached content index; none without a content service or index.
std::optional<std::pair<std::string, std::string>> featured_server() {
    auto state = launch::launcher_state();
    if (!state || !state->content) return std::nullopt;
    return choose_featured_server(state->content->cached_servers());
}

}  // namespace

std::optional<std::pair<std::string, std::string>> choose_featured_server(const std::vector<state::ContentServer>& servers) {
    if (servers.empty()) return std::nullopt;
    auto chosen = std::ranges::find_if(servers, [](const state::ContentServer& entry) { return entry.featured; });
    if (chosen == servers.end()) chosen = servers.begin();
    const auto address = trimmed(chosen->address);
    if (address.empty()) return std::nullopt;
    std::string ping_address = address;
    if (chosen->port && address.find(':') == std::string::npos) ping_address += ":" + std::to_string(*chosen->port);
    auto name = trimmed(chosen->name);
    if (name.empty()) name = address;
    return std::pair{std::move(name), std::move(ping_address)};
}

ServerStatusSettings server_status_settings() {
    std::lock_guard lock(settings_mutex);
    return current_settings;
}

void set_server_status_settings(ServerStatusSettings settings) {
    std::lock_guard lock(settings_mutex);
    current_settings = std::move(settings);
}

zr_mc::server::ping::PingOptions status_ping_options() {
    zr_mc::server::ping::PingOptions options;
    options.timeout = std::chrono::seconds(4);
    options.protocol_version = 767;
    options.legacy_fallback = true;
    options.srv_lookup = true;
    return options;
}

asio::awaitable<ServerStatusView> server_status_of(std::optional<std::string> name, std::optional<std::string> address) {
    std::string shown_name;
    std::string pinged;
    if (address) {
        pinged = std::move(*address);
        shown_name = name.value_or(default_name);
    } else if (auto featured = featured_server()) {
        pinged = std::move(featured->second);
        shown_name = name ? std::move(*name) : std::move(featured->first);
    } else {
        pinged = server_status_settings().default_address;
        shown_name = name.value_or(default_name);
    }
    auto pinging = zr_mc::server::ping::ping_server_status(pinged, status_ping_options());
    auto status = co_await std::move(pinging);
    if (!status) {
        ZR_DEBUG(target, "server ping failed", {"error", zr_mc::server::ping::to_string(status.error())},
                 {"address", pinged});
        co_return ServerStatusView{shown_name, pinged, false, 0, 0, std::nullopt, std::nullopt, std::nullopt};
    }
    ServerStatusView view{shown_name, pinged, true, 0, 0, status->latency_ms, status->description_plain, std::nullopt};
    if (status->players) {
        view.players = player_figure(status->players->online);
        view.max_players = player_figure(status->players->max);
    }
    if (status->favicon) view.icon_url = accounts::png_data_url(*status->favicon);
    co_return view;
}

asio::awaitable<ServerStatusView> server_status(dispatch::CommandContext, std::optional<std::string> name,
                                                std::optional<std::string> address) {
    auto task = server_status_of(std::move(name), std::move(address));
    co_return co_await std::move(task);
}

}  // namespace zorvanta_launcher_lib::commands::server

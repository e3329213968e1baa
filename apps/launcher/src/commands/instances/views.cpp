#include "commands/instances/views.hpp"

#include <algorithm>

#include "commands/launch/installed_marker.hpp"
#include "zr_mc/checked_paths.hpp"

namespace zorvanta_launcher_lib::commands::instances {
namespace fs = std::filesystem;
namespace {

std::string install_state(const fs::path& instances, const zr_mc::instance::Instance& record) {
    if (!zr_mc::check_component(record.id)) return "needsInstall";
    auto marker = launch::read_installed_marker(instances / record.id);
    if (!marker) return "needsInstall";
    return launch::marker_matches(*marker, record) ? "ready" : "needsUpdate";
}

}  // namespace

InstanceView instance_view(const fs::path& instances, const zr_mc::instance::Instance& record) {
    InstanceView view;
    view.id = record.id;
    view.name = record.name;
    // Lists show built-in icons only; an instance with a picture of its own shows the default.
    if (auto builtin = std::get_if<zr_mc::instance::InstanceIcon::Builtin>(&record.icon.value)) view.icon = builtin->key;
    else view.icon = "grass";
    view.mc_version = record.mc_version;
    view.loader = record.loader.kind;
    view.loader_version = record.loader.version;
    view.managed = record.managed_pack.has_value();
    if (record.last_played_at) view.last_played_at = zr_mc::instance::format_timestamp(*record.last_played_at);
    view.play_time_secs = record.play_time_secs;
    view.state = install_state(instances, record);
    if (record.auto_join) {
        const auto& server = *record.auto_join;
        view.auto_join = server.port && *server.port != 25565 ? server.host + ":" + std::to_string(*server.port) : server.host;
    }
    view.group = record.group;
    view.created_at = zr_mc::instance::format_timestamp(record.created_at);
    return view;
}

std::string png_data_url(std::span<const std::uint8_t> bytes) {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string url = "data:image/png;base64,";
    url.reserve(url.size() + (bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= bytes[i + 2];
        url += alphabet[(group >> 18) & 63];
        url += alphabet[(group >> 12) & 63];
        url += i + 1 < bytes.size() ? alphabet[(group >> 6) & 63] : '=';
        url += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
    }
    return url;
}

std::vector<ServerView> server_views(const zr_mc::server::servers_dat::ServerList& list) {
    static constexpr std::uint8_t png_signature[] = {137, 80, 78, 71, 13, 10, 26, 10};
    std::vector<ServerView> views;
    for (const auto& stored : list.servers) {
        if (stored.entry.hidden) continue;
        ServerView view{stored.entry.name, stored.entry.ip, std::nullopt};
        auto bytes = zr_mc::server::servers_dat::icon_bytes(stored.entry);
        if (bytes && bytes->size() >= 8 && std::equal(std::begin(png_signature), std::end(png_signature), bytes->begin()))
            view.icon_url = png_data_url(*bytes);
        views.push_back(std::move(view));
    }
    return views;
}

std::vector<std::string> running_instance_ids(const std::vector<std::string>& games_in_order) {
    std::vector<std::string> ids;
    for (const auto& id : games_in_order)
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    return ids;
}

}  // namespace zorvanta_launcher_lib::commands::instances

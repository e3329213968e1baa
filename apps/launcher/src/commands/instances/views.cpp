#include "commands/instances/views.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "commands/launch/installed_marker.hpp"
#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"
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
    if (auto builtin = std::get_if<zr_mc::instance::InstanceIcon::Builtin>(&record.icon.value)) view.icon = builtin->key;
    else view.icon = std::get<zr_mc::instance::InstanceIcon::File>(record.icon.value).path;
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

std::set<std::string> read_pack_state(const fs::path& game_dir) {
    std::ifstream in(game_dir / ".zorvanta" / "pack-state.json", std::ios::binary);
    if (!in) return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto document = zr_json::parse_strict(text);
    if (!document || !document->is_object()) return {};
    auto files = document->find("files");
    if (files == document->end() || !files->is_object()) return {};
    std::set<std::string> paths;
    for (auto it = files->begin(); it != files->end(); ++it) paths.insert(it.key());
    return paths;
}

std::vector<std::string> running_instance_ids(const std::vector<std::string>& games_in_order) {
    std::vector<std::string> ids;
    for (const auto& id : games_in_order)
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    return ids;
}

}  // namespace zorvanta_launcher_lib::commands::instances

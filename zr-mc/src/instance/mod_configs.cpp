#include "zr_mc/instance/mod_configs.hpp"

#include <fstream>
#include <iterator>

#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/paths.hpp"
#include "zr_rt/runtime.hpp"
#include "../text.hpp"

namespace zr_mc::instance::mod_configs {
namespace fs = std::filesystem;
namespace {

constexpr const char* log_target = "zr_mc::instance::mod_configs";

constexpr std::string_view built_in_table = R"json({
  "schema": 1,
  "about": "First settings of mods that the ready-made packs place. Written only when the file is missing; each entry holds only the values that matter and the mod keeps its defaults for the rest.",
  "files": [
    {"zorvanta": ["bEpr0Arc"], "mod": "Litematica", "path": "config/litematica.json",
     "why": "Easy placement is against the server's rules; M is the pack's voice chat mute key, so the menu keys move to J.",
     "json": {"Generic": {"easyPlaceMode": false},
              "Hotkeys": {"easyPlaceToggle": "", "openGuiMainMenu": "J", "addSelectionBox": "J,A", "layerModeNext": "J,PAGE_UP",
                          "layerModePrevious": "J,PAGE_DOWN", "openGuiMaterialList": "J,L", "openGuiSchematicPlacements": "J,P",
                          "openGuiSchematicVerifier": "J,V", "openGuiSelectionManager": "J,S", "openGuiSettings": "J,C",
                          "selectionModeCycle": "LEFT_CONTROL,J", "toggleAllRendering": "J,R", "toggleSchematicRendering": "J,G",
                          "toolEnabledToggle": "J,T", "pickBlockToggle": "", "rerenderSchematic": ""}}},
    {"zorvanta": ["GcWjdA9I"], "mod": "MaLiLib", "path": "config/malilib.json",
     "why": "A then C opens the settings menu; C is the pack's zoom key.",
     "json": {"Generic": {"openGuiConfigs": ""}}},
    {"zorvanta": ["VC2NohMN"], "mod": "Chest Tracker", "path": "config/chesttracker.json5",
     "why": "The server's menus draw pictures through their titles.",
     "json": {"debug": {"disable_container_names": true}}},
    {"zorvanta": ["696WgnvT"], "mod": "Sodium Extra Information", "path": "config/sodiumextrainformation/telemetry-config.json",
     "why": "Online reporting made the game's start wait for an outside server.",
     "json": {"enable_telemetry": false}},
    {"zorvanta": ["better-pvp"], "mod": "XaeroLib (Better PvP)", "path": "config/xaero/lib/common.cfg",
     "why": "Online checks at start.", "text": "allow_internet_access = false\n"},
    {"zorvanta": ["better-pvp"], "mod": "Xaero's Better PvP", "path": "config/xaero/betterpvp/profiles/default.cfg",
     "why": "Show the off hand item instead of an empty slot.", "text": "armor_status_off_hand = false\n"}
  ]
})json";

std::optional<std::string> render(const zr_json::Json& entry) {
    auto json = entry.find("json");
    auto text = entry.find("text");
    bool has_json = json != entry.end() && !json->is_null();
    bool has_text = text != entry.end();
    if (has_json && !has_text && json->is_object()) return json->dump(2) + "\n";  // keys in byte order at every level
    if (!has_json && has_text && text->is_string()) {
        auto value = text->get<std::string>();
        if (value.find_first_not_of(" \t\r\n\f\v") == std::string::npos) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> config_path(std::string_view relative) {
    if (!relative.starts_with("config/") || relative.size() == 7) return std::nullopt;
    if (relative.find_first_of(":\\") != std::string_view::npos) return std::nullopt;
    fs::path path = "config";
    auto rest = relative.substr(7);
    while (true) {
        auto slash = rest.find('/');
        auto piece = rest.substr(0, slash);
        if (piece.empty() || piece == "." || piece == ".." || piece.find('\0') != std::string_view::npos) return std::nullopt;
        path /= std::string(piece);
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return path;
}

std::optional<std::string> render_mod_config(std::string_view entry_json) {
    auto document = zr_json::parse_strict(entry_json);
    if (!document || !document->is_object()) return std::nullopt;
    return render(*document);
}

std::vector<ModConfig> parse_mod_settings_table(std::string_view json_text) {
    auto document = zr_json::parse_strict(json_text);
    if (!document) {
        ZR_ERROR(log_target, "mod settings table is unreadable", {"error", document.error().message});
        return {};
    }
    auto schema = document->is_object() ? document->find("schema") : document->end();
    if (schema == document->end() || !schema->is_number_integer() || schema->get<std::int64_t>() != 1) {
        ZR_ERROR(log_target, "mod settings table has an unknown schema",
                 {"schema", schema == document->end() ? std::string("none") : schema->dump()});
        return {};
    }
    std::vector<ModConfig> table;
    auto files = document->find("files");
    if (files == document->end() || !files->is_array()) return table;
    for (const auto& entry : *files) {
        ModConfig config;
        std::optional<std::string> content;
        if (entry.is_object()) {
            if (auto path = entry.find("path"); path != entry.end() && path->is_string()) config.path = path->get<std::string>();
            if (auto mod = entry.find("mod"); mod != entry.end() && mod->is_string()) config.mod = mod->get<std::string>();
            if (auto ids = entry.find("zorvanta"); ids != entry.end() && ids->is_array())
                for (const auto& id : *ids)
                    if (id.is_string()) config.zorvanta.push_back(id.get<std::string>());
            content = render(entry);
        }
        if (!config_path(config.path) || !content) {
            ZR_ERROR(log_target, "mod settings table entry left out", {"path", config.path});
            continue;
        }
        config.content = std::move(*content);
        table.push_back(std::move(config));
    }
    return table;
}

const std::vector<ModConfig>& read_mod_settings_table() {
    static const std::vector<ModConfig> table = parse_mod_settings_table(built_in_table);
    return table;
}

std::optional<std::string> turn_off_offhand_armor_status(std::string_view text) {
    if (!text::valid_utf8(text)) return std::nullopt;
    auto trim = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        return s;
    };
    std::string out;
    bool replaced = false;
    while (!text.empty()) {
        auto lf = text.find('\n');
        auto line = text.substr(0, lf == std::string_view::npos ? text.size() : lf + 1);
        text.remove_prefix(line.size());
        auto content_end = line.find_last_not_of("\r\n");
        auto content = content_end == std::string_view::npos ? std::string_view() : line.substr(0, content_end + 1);
        auto ending = line.substr(content.size());
        auto equals = content.find('=');
        if (equals != std::string_view::npos && trim(content.substr(0, equals)) == "armor_status_off_hand" &&
            trim(content.substr(equals + 1)) == "true") {
            out.append("armor_status_off_hand = false").append(ending);
            replaced = true;
        } else {
            out.append(line);
        }
    }
    return replaced ? std::optional(out) : std::nullopt;
}

std::size_t write_first_settings(const fs::path& game_dir, const std::vector<std::string>& placed_items) {
    std::size_t written = 0;
    for (const auto& config : read_mod_settings_table()) {
        bool brought = std::any_of(config.zorvanta.begin(), config.zorvanta.end(), [&](const std::string& id) {
            return std::find(placed_items.begin(), placed_items.end(), id) != placed_items.end();
        });
        if (!brought) continue;
        auto target = game_dir / *config_path(config.path);
        std::error_code error;
        auto status = fs::symlink_status(target, error);
        if (status.type() != fs::file_type::not_found) continue;  // a file in any form wins
        if (auto result = paths::write_file_synced(target, config.content); !result) {
            ZR_WARN(log_target, "could not write a placed mod's first settings", {"mod", config.mod}, {"error", to_string(result.error())});
            continue;
        }
        ZR_INFO(log_target, "wrote a mod's first settings", {"mod", config.mod}, {"path", config.path});
        ++written;
    }
    if (written) ZR_INFO(log_target, "wrote the first settings of newly placed mods", {"count", written});
    return written;
}

}  // namespace zr_mc::instance::mod_configs

namespace zr_mc::instance::defaults {

boost::asio::awaitable<std::expected<void, Error>> apply_first_launch_choices(std::filesystem::path options_txt, std::string mc_version,
                                                                              options::GraphicsPreset preset) {
    auto result = co_await zr_rt::spawn_blocking([&]() -> std::expected<void, Error> {
        auto read = text::read_file(options_txt);
        if (!read) return std::unexpected(Error::io(options_txt, read.error()));
        return gamefiles::fsops::edit_options_txt_blocking(options_txt, options::apply_preset_to_options(*read, mc_version, preset));
    });
    if (result)
        ZR_INFO("zr_mc::instance::defaults", "graphics preset picked before the first launch applied", {"preset", options::to_word(preset)});
    co_return result;
}

}  // namespace zr_mc::instance::defaults

#include "zr_mc/instance/keys.hpp"

#include <algorithm>

#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/instance.hpp"
#include "zr_mc/instance/options.hpp"

namespace zr_mc::instance::keys {
namespace {

constexpr const char* log_target = "zr_mc::instance::keys";
constexpr std::string_view unbound = "key.keyboard.unknown";

// The bindings the launcher gives the mods of its ready-made packs.
constexpr std::string_view built_in_table = R"json({
  "schema": 1,
  "about": "Bindings are written only into an options.txt the launcher creates; the player's and the pack's own choices win and vanilla keys are never changed. Names are valid from 1.13 on. A clash moves a binding's line only when the player agrees. bindIfUnbound gives a key only to an exactly unbound line whose new key nothing in normal play uses, and never makes a fix by itself.",
  "bindings": [
    {"name": "key.wi_zoom.zoom", "key": "key.keyboard.c", "default": "key.keyboard.v", "clashesWith": "key.voice_chat",
     "mod": "WI Zoom", "action": "Zoom",
     "why": "V also opens Simple Voice Chat's menu. C is the zoom key players know from OptiFine; the game uses it only with F3 or, in creative, as the save-hotbar modifier."},
    {"name": "key.gammautils.gammaToggle", "key": "key.keyboard.x", "default": "key.keyboard.g", "clashesWith": "key.quickActions",
     "mod": "Gamma Utils", "action": "Toggle gamma",
     "why": "G is the game's Quick Actions key (dialogs a server offers). X is free in survival play; creative uses it only as the load-hotbar modifier."},
    {"name": "key.push_to_talk", "key": "key.keyboard.caps.lock", "default": "key.keyboard.unknown", "bindIfUnbound": true,
     "mod": "Simple Voice Chat", "action": "Push to talk",
     "why": "Unbound by default. Caps Lock was the mod's own default for years, the left little finger rests on it while moving and nothing else uses it. Not Left Alt: Left Alt+Shift (talking while sneaking) switches the Windows input language and Alt+F4 closes the game."},
    {"name": "key.hide_icons", "key": "key.keyboard.unknown", "default": "key.keyboard.h", "clashesWith": "key.gammautils.nightVisionToggle",
     "mod": "Simple Voice Chat", "action": "Hide icons",
     "why": "H is Gamma Utils' night vision; hiding the voice chat icons is rarely needed."},
    {"name": "iris.keybind.reload", "key": "key.keyboard.unknown", "default": "key.keyboard.r", "clashesWith": "gui.xaero_quick_eat",
     "mod": "Iris", "action": "Reload shaders",
     "why": "R is Xaero's quick eat; reloading shaders is for shader authors (the shader pack screen, O, applies changes too)."}
  ]
})json";

std::expected<std::string, std::string> member_string(const zr_json::Json& row, std::string_view key) {
    auto found = row.find(key);
    if (found == row.end()) return std::unexpected(zr_json::missing_field(key));
    return zr_json::read_string(*found);
}

bool counts_in_play(std::string_view name) {
    if (name == "key.debug.overlay" || name == "key.replaymod.settings") return true;
    for (std::string_view never : {"key.spectatorHotbar", "key.spectatorOutlines", "key.toggleSpectatorShaderEffects",
                                   "key.saveToolbarActivator", "key.loadToolbarActivator", "key.whereisit.search"})
        if (name == never) return false;
    return !name.starts_with("key.debug.") && !name.starts_with("key.replaymod.");
}

std::optional<std::string_view> mapping_name(std::string_view content) {
    auto key = options::setting_key(content);
    if (!key || key->size() < 4 || !key->starts_with("key_")) return std::nullopt;
    return key->substr(4);
}

}  // namespace

KeyFix plan_key_fix(std::string_view text, const std::vector<KeyBinding>& table) {
    KeyFix fix{find_key_clashes(text, table), {}};
    if (!fix.clashes.empty()) fix.unbound = find_unbound_keys(text, table);
    return fix;
}

std::expected<std::vector<KeyBinding>, std::string> parse_key_bindings_table(std::string_view json_text) {
    auto document = zr_json::parse_strict(json_text);
    if (!document) return std::unexpected(document.error().message);
    if (!document->is_object()) return std::unexpected(zr_json::invalid_type(*document, "a key binding table"));
    auto schema = document->find("schema");
    if (schema == document->end()) return std::unexpected(zr_json::missing_field("schema"));
    if (!schema->is_number_integer() || schema->get<std::int64_t>() != 1) return std::unexpected(std::string("unknown schema"));
    auto bindings = document->find("bindings");
    if (bindings == document->end()) return std::unexpected(zr_json::missing_field("bindings"));
    if (!bindings->is_array()) return std::unexpected(zr_json::invalid_type(*bindings, "a sequence"));
    std::vector<KeyBinding> rows;
    for (const auto& row : *bindings) {
        if (!row.is_object()) return std::unexpected(zr_json::invalid_type(row, "struct KeyBinding"));
        KeyBinding binding;
        std::pair<std::string_view, std::string*> required[] = {{"name", &binding.name},   {"key", &binding.key},
                                                                {"default", &binding.default_key}, {"mod", &binding.mod},
                                                                {"action", &binding.action}};
        for (auto& [key, slot] : required) {
            auto text = member_string(row, key);
            if (!text) return std::unexpected(text.error());
            *slot = std::move(*text);
        }
        if (auto clashes = row.find("clashesWith"); clashes != row.end()) {
            auto text = zr_json::read_string(*clashes);
            if (!text) return std::unexpected(text.error());
            binding.clashes_with = std::move(*text);
        }
        if (auto bind = row.find("bindIfUnbound"); bind != row.end()) {
            auto flag = zr_json::read_bool(*bind);
            if (!flag) return std::unexpected(flag.error());
            binding.bind_if_unbound = *flag;
        }
        rows.push_back(std::move(binding));
    }
    return rows;
}

const std::vector<KeyBinding>& read_key_bindings_table() {
    static const std::vector<KeyBinding> table = [] {
        auto parsed = parse_key_bindings_table(built_in_table);
        if (parsed) return std::move(*parsed);
        if (parsed.error() == "unknown schema")
            ZR_ERROR(log_target, "key binding table has an unknown schema");
        else
            ZR_ERROR(log_target, "key binding table is unreadable", {"error", parsed.error()});
        return std::vector<KeyBinding>{};
    }();
    return table;
}

MappingMap key_bindings_of(std::string_view text) {
    MappingMap mappings;
    for (const auto& line : options::split_options_lines(text))
        if (auto name = mapping_name(line.content)) mappings[std::string(*name)] = std::string(line.content.substr(name->size() + 5));
    return mappings;
}

bool key_used_in_play(const MappingMap& mappings, const KeyBinding& row) {
    if (row.key == unbound || mappings.empty()) return false;
    for (const auto& [name, value] : mappings)
        if (name != row.name && value == row.key && counts_in_play(name)) return true;
    return false;
}

std::vector<KeyClash> find_key_clashes(std::string_view text, const std::vector<KeyBinding>& table) {
    auto mappings = key_bindings_of(text);
    std::vector<KeyClash> clashes;
    for (const auto& row : table) {
        if (!row.clashes_with) continue;
        auto own = mappings.find(row.name);
        auto other = mappings.find(*row.clashes_with);
        if (own == mappings.end() || own->second != row.default_key) continue;
        if (other == mappings.end() || other->second != row.default_key) continue;
        if (key_used_in_play(mappings, row)) continue;
        clashes.push_back({&row, *row.clashes_with});
    }
    return clashes;
}

std::vector<const KeyBinding*> find_unbound_keys(std::string_view text, const std::vector<KeyBinding>& table) {
    auto mappings = key_bindings_of(text);
    std::vector<const KeyBinding*> rows;
    for (const auto& row : table) {
        if (!row.bind_if_unbound) continue;
        auto own = mappings.find(row.name);
        if (own != mappings.end() && own->second == unbound && !key_used_in_play(mappings, row)) rows.push_back(&row);
    }
    return rows;
}

std::vector<KeyMove> key_fix_moves(const KeyFix& fix) {
    std::vector<KeyMove> moves;
    for (const auto& clash : fix.clashes)
        moves.push_back({clash.binding->name, clash.binding->default_key, clash.binding->key});
    for (const auto* row : fix.unbound) moves.push_back({row->name, std::string(unbound), row->key});
    return moves;
}

std::string apply_key_moves(std::string_view text, const std::vector<KeyMove>& moves) {
    std::string out;
    out.reserve(text.size() + 64);
    for (const auto& line : options::split_options_lines(text)) {
        if (auto name = mapping_name(line.content)) {
            auto value = line.content.substr(name->size() + 5);
            auto move = std::find_if(moves.begin(), moves.end(), [&](const KeyMove& m) { return m.name == *name && m.old_value == value; });
            if (move != moves.end()) {
                out.append("key_").append(*name).append(":").append(move->new_value).append(line.terminator);
                continue;
            }
        }
        out.append(line.content).append(line.terminator);
    }
    return out;
}

std::string apply_key_fix(std::string_view text, const KeyFix& fix) { return apply_key_moves(text, key_fix_moves(fix)); }

std::string undo_key_fix(std::string_view backup, std::string_view current, const std::vector<KeyBinding>& table) {
    auto plan = plan_key_fix(backup, table);
    if (apply_key_fix(backup, plan) == current) return std::string(backup);
    auto moves = key_fix_moves(plan);
    for (auto& move : moves) std::swap(move.old_value, move.new_value);
    return apply_key_moves(current, moves);
}

std::string key_binding_lines(std::string_view mc_version, const std::vector<KeyBinding>& table) {
    if (!mc_version_at_least(mc_version, VersionFloor{17, 43, 13, 0})) return {};
    std::string lines;
    for (const auto& binding : table) lines += "key_" + binding.name + ":" + binding.key + "\n";
    return lines;
}

}  // namespace zr_mc::instance::keys

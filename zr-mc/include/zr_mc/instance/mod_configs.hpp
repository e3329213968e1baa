// First settings files for mods of the ready-made packs: written only where the mod has no
// file yet, so the player's and the mod's own settings always win.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "zr_mc/error.hpp"
#include "zr_mc/instance/options.hpp"

namespace zr_mc::instance::mod_configs {

struct ModConfig {
    std::vector<std::string> zorvanta;  // ids of the items that bring the mod
    std::string mod;
    std::string path;
    std::string content;  // rendered
};

// The built-in table's usable entries, read once and shared.
const std::vector<ModConfig>& read_mod_settings_table();
std::vector<ModConfig> parse_mod_settings_table(std::string_view json_text);

std::optional<std::filesystem::path> config_path(std::string_view relative);
// Content of an entry given as {"json": ..., "text": ...}; exposed for tests.
std::optional<std::string> render_mod_config(std::string_view entry_json);
std::optional<std::string> turn_off_offhand_armor_status(std::string_view text);

// Writes the first settings of the entries any placed item brings; existing files stay.
std::size_t write_first_settings(const std::filesystem::path& game_dir, const std::vector<std::string>& placed_items);

}  // namespace zr_mc::instance::mod_configs

namespace zr_mc::instance::defaults {

// Puts a preset picked before the first launch into an options.txt that already exists.
boost::asio::awaitable<std::expected<void, Error>> apply_first_launch_choices(std::filesystem::path options_txt,
                                                                              std::string mc_version,
                                                                              options::GraphicsPreset preset);

}  // namespace zr_mc::instance::defaults

// Fast packs: the player's switch and the signed content's flag (both must be on), the reading
// of an instance's mods folder that the pack sync plans with, and what Settings shows of the
// switch for the instance Play opens.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "error/cmd_error.hpp"
#include "zr_api/types/zorvanta_launcher_lib.fastpack.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::fastpack {

// One mod file of the mods folder as the pack sync reads it.
struct ModFileEntry {
    std::string path;              // "mods/<name>" without a trailing ".disabled"
    std::vector<std::string> ids;  // each mod's id followed by the ids it provides
    bool on = true;
    bool operator==(const ModFileEntry&) const = default;
};

struct ModsFolderContext {
    std::vector<ModFileEntry> files;
    bool overlay_wanted = false;
    bool overlay_jar_at_hand = false;
    bool fast_packs_on = false;
    bool other_fast_pack = false;
    bool sync_switch_a = false;
    bool sync_switch_b = true;
};

// The pack state's files: relative path → the Modrinth project the file came from.
using PackProjects = std::map<std::string, std::string>;

// Reads the switches once, then the mods folder (twice: for another fast-pack mod while fast
// packs are on, and for the pack sync). Never fails.
boost::asio::awaitable<ModsFolderContext> read_mods_folder(std::filesystem::path game_folder,
                                                           std::optional<PackProjects> pack_state);

// The player's switch; saves fast-packs.json when the value changed.
void set_player_switch(const std::filesystem::path& data_dir, bool enabled);
// The signed content's flag; saves fast-packs.json when the value changed.
void set_content_flag(const std::filesystem::path& data_dir, bool flag);

// What Settings shows for the instance Play opens (none: no instance). The state's content
// client tells whether the instance's pack lists quick-pack; without a state, or while the
// manifest cannot be had, `available` stays true.
boost::asio::awaitable<std::expected<FastPacksView, error::CmdError>> fast_packs_view(
    std::filesystem::path instances_root, std::optional<std::string> instance_id, std::shared_ptr<state::AppState> state);

}  // namespace zorvanta_launcher_lib::fastpack

// Building the game's exact command line for one start from the resolved version file, the
// installed files, the account's game session and the launch options; no file or network
// access. The command itself (and its Java argument file) is in game_command.hpp, which code
// that only runs or inspects a command includes instead of this header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zr_api/types/zr_mc.launch.command.hpp"  // QuickPlay, the page's form of a quick-play target
#include "zr_mc/error.hpp"
#include "zr_mc/launch/game_command.hpp"
#include "zr_mc/version/model.hpp"
#include "zr_mc/version/rules.hpp"

namespace zr_mc::install {
struct InstallOutcome;
}

namespace zr_mc::launch::command {

// Where the game's old-style asset folder is: the assets root, the index's virtual copy, or
// the game folder's `resources` (the oldest versions).
enum class AssetLayout : std::uint8_t { Standard, Virtual, MapToResources };

struct PreparedAssets {
    std::string asset_index;
    std::filesystem::path assets_root;
    std::optional<std::filesystem::path> virtual_dir;
    AssetLayout layout = AssetLayout::Standard;
};

// What the installation of a version yields for a start.
struct PreparedGame {
    version::rules::Platform os;                // handed to the rules; `os` also picks the separator
    std::vector<std::filesystem::path> classpath;  // in the installation's order, the client jar last
    std::filesystem::path natives_dir;
    PreparedAssets assets;
    std::optional<std::filesystem::path> log_config;
};

// The installation's outcome in the form the command line reads.
PreparedGame prepared_game(const install::InstallOutcome& outcome);

struct GameSession {
    std::string player_name;
    std::string access_token;  // may be empty
    std::optional<std::string> xuid;
    std::optional<std::string> client_id;
    std::array<std::uint8_t, 16> uuid{};
    bool offline = false;
};

struct LaunchOptions {
    std::filesystem::path java;
    std::filesystem::path game_dir;
    std::string jvm_args_text;                // the player's own JVM arguments, as typed
    std::vector<std::string> extra_jvm_args;  // the launcher's own, used as they are
    std::vector<std::string> extra_secrets;
    std::string game_args_text;  // further game arguments; they end the command
    std::string launcher_name;
    std::string launcher_version;
    std::optional<std::string> wrapper;
    std::optional<QuickPlay> quick_play;
    std::optional<std::uint32_t> min_memory_mb;
    std::optional<std::uint32_t> max_memory_mb;
    std::map<std::string, std::string> env;
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
    bool fullscreen = false;
    bool demo = false;
};

// Fails only with the invalid-data kind: an empty player name, or a quick-play world name that
// is not a plain folder name of the saves folder.
std::expected<GameCommand, Error> build_game_arguments(const std::filesystem::path& root,
                                                       const version::model::VersionJson& version,
                                                       const PreparedGame& prepared, const GameSession& session,
                                                       const LaunchOptions& options);

// Whether the version's game arguments have a rule on `is_quick_play_multiplayer`.
bool version_supports_quick_play(const version::model::VersionJson& version);

// Every feature name the rules of the list mention, sorted, once each.
std::set<std::string> rule_feature_names(const std::vector<version::model::Argument>& arguments);

std::vector<std::string> evaluate_arguments(const std::vector<version::model::Argument>& arguments,
                                            const version::rules::Platform& os,
                                            const version::rules::RuleFeatures& features);

// The JVM arguments put in front of a version whose own list does not place the class path.
std::vector<version::model::Argument> default_jvm_arguments();

using PlaceholderTable = std::unordered_map<std::string, std::string>;

// `${name}` replaced by the table's value; unknown names and an unclosed "${" stay as written.
std::string substitute_placeholders(std::string_view text, const PlaceholderTable& table);

// Free argument text to arguments: blanks separate, single and double quotes group, a
// backslash only escapes a double quote.
std::vector<std::string> split_arguments(std::string_view text);

std::filesystem::path game_assets_dir(const PreparedAssets& assets, const std::filesystem::path& game_dir);

// The quick-play server address: an IPv6 host in brackets, then ":port" when there is one.
std::string quick_play_address(std::string_view host, std::optional<std::uint16_t> port);

// The choice for log fields: `Multiplayer { host: "a", port: 25565 }`, `Realms { realm_id: "1" }`.
std::string quick_play_log_form(const QuickPlay& choice);

// Whether a JVM argument that came from a downloaded version or pack file would run code the
// player did not choose (an error or out-of-memory hook, an agent, an options file); such
// arguments are left out of the command line.
bool is_forbidden_downloaded_jvm_argument(std::string_view argument);

}  // namespace zr_mc::launch::command

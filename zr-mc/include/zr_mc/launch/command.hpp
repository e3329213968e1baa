// The game's exact command line for one start: the Java program, its arguments, the working
// folder, the environment and the secret values that must never reach a log. Built from the
// resolved version file, the installed files, the account's game session and the launch
// options; no file or network access. Also the Java argument file that carries a command line
// longer than the kernel takes.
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

#include "zr_api/types.hpp"  // QuickPlay, the page's form of a quick-play target
#include "zr_mc/error.hpp"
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

struct GameCommand {
    std::string program;            // the Java executable, or the wrapper's first word
    std::vector<std::string> args;  // everything after the program
    std::filesystem::path working_dir;
    std::vector<std::string> secrets;  // values to mask wherever the command or its output goes
    std::map<std::string, std::string> env;
    // Indices into `args`, all counting the wrapper prefix: the JVM arguments begin at
    // `prefix_len`; the player's own run from `user_jvm_start` to `extra_jvm_start`; the main
    // class is at `main_class_index`.
    std::size_t prefix_len = 0;
    std::size_t main_class_index = 0;
    std::size_t user_jvm_start = 0;
    std::size_t extra_jvm_start = 0;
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

// `Multiplayer { host: "a", port: Some(1) }`-like form for log fields.
std::string quick_play_log_form(const QuickPlay& choice);

// Whether a JVM argument that came from a downloaded version or pack file would run code the
// player did not choose (an error or out-of-memory hook, an agent, an options file); such
// arguments are left out of the command line.
bool is_forbidden_downloaded_jvm_argument(std::string_view argument);

// The kernel's limits on what one start may pass: each argument and environment entry, and
// all of them with their pointers.
struct CommandLineLimits {
    std::size_t one_argument = 131'072;
    std::size_t all = 2'097'152;
    // The limits of this system (the total from sysconf, less room for the loader's own use).
    static CommandLineLimits of_system();
};

// Bytes that the launcher's environment plus `env` take against the total limit.
std::size_t environment_bytes(const std::map<std::string, std::string>& env);

// Whether the program and its arguments, with `environment` bytes of environment, can be passed.
bool command_line_fits(const GameCommand& command, std::size_t environment, const CommandLineLimits& limits);

// A command that does not fit: its JVM arguments (and, only when still needed, the main class
// and game arguments) move into the Java argument file at `file`, named on the command line as
// "@<file>". JVM arguments holding a secret stay on the command line while they can, so the
// file holds no secret. Returns the command unchanged when it fits. Fails with the invalid-data
// kind when Java cannot read argument files (before Java 9) or when even the file cannot make
// it fit, and with the I/O kind when the file cannot be written.
std::expected<GameCommand, Error> carry_in_argument_file(GameCommand command, const std::filesystem::path& file,
                                                         std::uint32_t java_major, std::size_t environment,
                                                         const CommandLineLimits& limits);

// The Java argument file form: each argument in double quotes on its own line, with double
// quotes and backslashes escaped (and a line break as \n).
std::string java_argument_file_text(const std::vector<std::string>& arguments);

}  // namespace zr_mc::launch::command

// What "Devam et" joins: the world or server an instance's player played last, found in the
// game folder (the game's quick-play history, the worlds of `saves`, the captured game logs) and
// completed with a name and an icon.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zr_mc::version::model {
struct VersionJson;
}

namespace zr_mc::server::resume {

using Bytes = std::vector<std::uint8_t>;

struct WorldCandidate {
    std::optional<std::int64_t> last_played_ms;
    std::string folder;  // under `saves`
    std::string name;    // the world's own name, else the folder's
};

enum class EntryKind : std::uint8_t { World, Server, Other };

struct QuickPlayLogEntry {
    std::optional<std::int64_t> last_played_ms;
    EntryKind kind = EntryKind::Other;
    std::string id;    // a world's folder or a server's address
    std::string name;
    std::optional<WorldCandidate> world;  // a world entry whose folder holds a readable world
};

struct LogJoin {
    std::string host;
    std::optional<std::uint16_t> port;  // none for the default 25565
    std::optional<std::int64_t> last_played_ms;  // the log file's modification time
};

struct ResumeSources {
    std::optional<QuickPlayLogEntry> quick_play;
    std::optional<WorldCandidate> newest_world;
    std::optional<LogJoin> log_join;
};

struct ResumeChoice {
    enum class Kind : std::uint8_t { World, Server } kind = Kind::World;
    std::optional<std::int64_t> last_played_ms;
    std::string folder;  // a world's
    std::string host;    // a server's
    std::optional<std::uint16_t> port;
    std::optional<std::string> name;
    bool operator==(const ResumeChoice&) const = default;
};

struct ResumeTarget {
    ResumeChoice choice;
    std::string name;  // never empty
    std::optional<Bytes> icon;  // a PNG of at most 262144 bytes
};

// Whether the version's game arguments carry both quick-play rules (singleplayer and multiplayer).
bool version_has_quick_play(const version::model::VersionJson& version);

// A world folder under `saves` read for its name and time; none when its level data does not read.
std::optional<WorldCandidate> read_world(const std::filesystem::path& saves, const std::string& folder);
// The world with the latest time (a world with a time beats one without; the later one wins a tie).
std::optional<WorldCandidate> newest_world(const std::filesystem::path& game_dir);
// The last server joined according to the logs (at most the first two, in the given order).
std::optional<LogJoin> last_log_join(const std::vector<std::filesystem::path>& logs);
// One line's event: a singleplayer start, or a server with its port.
struct LogEvent {
    bool singleplayer = false;
    std::string host;
    std::optional<std::uint16_t> port;
};
std::optional<LogEvent> log_event(std::string_view line);

// The three clues of a game folder. Blocking; never fails.
ResumeSources read_resume_sources(const std::filesystem::path& game_dir, const std::vector<std::filesystem::path>& logs);
std::optional<ResumeChoice> choose_resume_target(const ResumeSources& sources);
// Completes the choice with its name and icon from the game folder. Blocking; never fails.
ResumeTarget describe_resume_target(const std::filesystem::path& game_dir, const ResumeChoice& choice);

// An address text as a host and an optional port; none when it is no usable address.
std::optional<std::pair<std::string, std::optional<std::uint16_t>>> parse_host_port(std::string_view text);
bool same_server(const std::pair<std::string, std::optional<std::uint16_t>>& left,
                 const std::pair<std::string, std::optional<std::uint16_t>>& right);

}  // namespace zr_mc::server::resume

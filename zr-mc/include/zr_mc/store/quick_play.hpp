// The game's quick-play history (`quickPlay/log.json` in a game folder): its entries as the
// JSON reader gives them, the typed entry with escapes undone and the time as milliseconds,
// and the newest entry of a history text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zr_mc::store::quick_play {

// One object of the history as read: `type` and `id` required, `name` empty when absent,
// `lastPlayedTime` absent or null for no time.
struct RawQuickPlayEntry {
    std::string type;
    std::string id;
    std::string name;
    std::optional<std::string> last_played_time;
};

enum class QuickPlayKind : std::uint8_t { Singleplayer, Multiplayer, Realms };

struct QuickPlayEntry {
    QuickPlayKind kind = QuickPlayKind::Singleplayer;
    std::string identifier;  // `id` with backslash escapes undone; never blank
    std::string name;        // as written
    std::optional<std::int64_t> last_played_ms;

    // Nothing for an unknown `type` or an identifier that is blank once unescaped. A time
    // that does not read as an RFC 3339 instant leaves the entry without a time.
    static std::optional<QuickPlayEntry> from_raw(RawQuickPlayEntry raw);
};

// Undoes \" \' \/ \\ \b \f \n \r \t and \uXXXX (not a surrogate); anything else stays as
// written, the four characters after a \u that does not read included.
std::string unescape_backslashes(std::string_view text);

// An RFC 3339 instant ("2024-05-01T12:30:00.5+03:00") as milliseconds since 1970, the part
// below a millisecond dropped toward zero; nothing without a UTC offset.
std::optional<std::int64_t> parse_rfc3339_ms(std::string_view text);

// The newest entry of a history text: leading byte-order marks skipped, one JSON array of
// entries and nothing after it but white space; one element that does not read spoils the
// whole text. An entry without a time ranks below every entry with one; of equal entries the
// later wins.
std::optional<QuickPlayEntry> latest_quick_play_entry(std::string_view text);

// The newest entry of a game folder's history, and for a singleplayer entry the world folder
// under "saves" it names, when that folder is there. A missing or unreadable file, or one that
// is not UTF-8, gives nothing.
struct QuickPlayLog {
    QuickPlayEntry entry;
    std::optional<std::filesystem::path> world;
};
std::optional<QuickPlayLog> read_quick_play_log(const std::filesystem::path& game_dir);

}  // namespace zr_mc::store::quick_play

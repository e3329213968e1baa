// Lines of game output: their structured form (`LogLine`, declared by the API schema), how
// plain text and the game's XML log events become such lines, their one-line text form, and
// the per-start game log file in the launcher's `logs` folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "zr_api/types/zr_mc.launch.log.hpp"

namespace zr_mc::launch::log {

// "TRACE" ... "FATAL": the level as the text form of a line writes it.
std::string_view level_text(LogLevel level);

// A level word of a log layout ("warning", " SEVERE ", "finest"); none for any other word.
std::optional<LogLevel> level_from_word(std::string_view word);

// The level of a line that carries none in a known layout (stack frames, JVM messages).
LogLevel guess_level(std::string_view text);

// The one-line text form: "[time] [thread/LEVEL] [logger]: message" and its shorter forms.
// It is also the stored format of the game log file.
std::string to_text(const LogLine& line);

// Always a line: the game's layouts first, else the whole text with a guessed level.
LogLine parse_plain_line(std::string_view text);

// The first XML log event in `text`; none without "<log4j:Event" and a ">" after it.
std::optional<LogLine> parse_log4j_events(std::string_view text);

// The text of the first element <name>...</name> (CDATA sections kept as they are).
std::optional<std::string> xml_element_text(std::string_view text, std::string_view name);

// One pass over the five named references and numeric character references; anything else
// stays as written.
std::string xml_unescape(std::string_view text);

// Whether the game's own logs/latest.log was written after `start_ms`, and when (milliseconds
// since 1970). False when the file or its time cannot be read.
std::pair<bool, std::int64_t> latest_log_written_since(const std::filesystem::path& game_dir, std::int64_t start_ms);

struct GameLogName {
    std::string instance_id;
    std::string stamp;  // "YYYYMMDD-HHMMSS"
    bool operator==(const GameLogName&) const = default;
};

// "game-<instance>-<stamp>.log" as open_game_log names it; none for any other name.
std::optional<GameLogName> parse_game_log_name(std::string_view file_name);

// Whether a line of a stored game log continues the entry before it (a stack frame, a cause,
// an exception line).
bool is_log_continuation(std::string_view line);

// The per-start game log file. Bounded: past 8 MiB one note is written and later lines are
// dropped. A file that could not be made, or failed on a write, takes nothing more.
class GameLogFile {
public:
    static constexpr std::uint64_t LIMIT_BYTES = 8 * 1024 * 1024;

    GameLogFile() = default;  // without a file
    GameLogFile(GameLogFile&& other) noexcept;
    GameLogFile& operator=(GameLogFile&& other) noexcept;
    GameLogFile(const GameLogFile&) = delete;
    GameLogFile& operator=(const GameLogFile&) = delete;
    ~GameLogFile();

    // Appends the text and a line feed within the limit.
    void write_line(std::string_view text);
    // Closes the file; later lines are dropped. The path stays known.
    void close();

    const std::optional<std::filesystem::path>& path() const { return path_; }
    std::uint64_t bytes_written() const { return bytes_written_; }
    bool is_open() const { return fd_ >= 0; }

private:
    friend GameLogFile open_game_log(const std::filesystem::path& logs_dir, std::string_view instance_id,
                                     std::string_view header);
    std::optional<std::filesystem::path> path_;
    std::uint64_t bytes_written_ = 0;
    int fd_ = -1;
    bool truncation_noted_ = false;
};

// Creates logs_dir and a new "game-<instance>-<stamp>.log" (then "-2" ... "-20" when the name
// is taken) and writes the header. Never fails: a file that cannot be made gives a GameLogFile
// without one, with a warning in the launcher's log.
GameLogFile open_game_log(const std::filesystem::path& logs_dir, std::string_view instance_id,
                          std::string_view header);

}  // namespace zr_mc::launch::log

// The logs of an instance: the game sessions the launcher captured into the data folder's
// `logs` folder, and the files the game itself writes into its own `logs` folder. Listing reads
// names and metadata only; links are never followed, so a listed file lies in the folder given.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_mc/error.hpp"

namespace zr_mc::gamefiles::logs {

struct LogFile {
    std::string file_name;
    std::optional<std::int64_t> started_ms;   // milliseconds since the Unix epoch
    std::optional<std::int64_t> modified_ms;  // the file's modification time
    std::uint64_t size = 0;
    bool operator==(const LogFile&) const = default;
};

// The instance id as captured log names carry it: every character other than an ASCII letter,
// digit or "-" becomes "_" (a multi-byte character once).
std::string instance_log_stem(std::string_view instance_id);

// "YYYYMMDD-HHMMSS" read as the computer's local wall-clock time; none for any other text or
// a date or time that does not exist on the calendar.
std::optional<std::int64_t> local_stamp_ms(std::string_view stamp);

// When the captured log `file_name` of the instance with that stem started: the name is
// "game-<stem>-YYYYMMDD-HHMMSS.log", or the same with "-<n>" before ".log" when two sessions
// began in one second. None for any other name; a stamp that is no valid time gives a name that
// belongs to the instance with no start (`belongs` true).
struct CapturedName {
    bool belongs = false;
    std::string stamp;
    std::optional<std::int64_t> started_ms;
};
CapturedName read_captured_name(std::string_view file_name, std::string_view stem);

// Whether a file of the game's own `logs` folder is a log: ends in ".log" or ".log.gz" (any
// letter case) and does not begin with ".".
bool is_own_log_name(std::string_view file_name);
// The day a dated archive ("2024-05-01-1.log.gz") stands for, at local midnight; none for a
// name whose 11th character is not "-" or whose first ten are no valid date.
std::optional<std::int64_t> dated_log_start_ms(std::string_view file_name);

}  // namespace zr_mc::gamefiles::logs

namespace zr_mc::gamefiles::fsops {

// The captured logs of the instance in `logs_dir`, newest start first; equal starts by later
// modification, a file without one after those with one. A missing folder lists nothing.
// Blocking.
std::expected<std::vector<logs::LogFile>, Error> list_game_logs(const std::filesystem::path& logs_dir,
                                                                std::string_view instance_id);

// The game's own non-empty log files in its `logs` folder, latest modification first (files
// without one last); equal times by file name, descending. A missing folder lists nothing.
// Blocking.
std::expected<std::vector<logs::LogFile>, Error> list_own_logs(const std::filesystem::path& logs_dir);

}  // namespace zr_mc::gamefiles::fsops

#include "zr_mc/gamefiles/logs.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <limits>

#include "zr_mc/text.hpp"

namespace zr_mc::gamefiles::logs {

namespace {

bool all_digits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

int number_of(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

// Local wall-clock fields to milliseconds; none when the calendar has no such moment (a 30
// February, or an hour a clock change skipped: mktime then moves the fields).
std::optional<std::int64_t> local_ms(int year, int month, int day, int hour, int minute, int second) {
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&parts);
    if (seconds == static_cast<std::time_t>(-1) && !(parts.tm_year == 69 && parts.tm_mon == 11 && parts.tm_mday == 31))
        return std::nullopt;
    if (parts.tm_year != year - 1900 || parts.tm_mon != month - 1 || parts.tm_mday != day || parts.tm_hour != hour ||
        parts.tm_min != minute || parts.tm_sec != second)
        return std::nullopt;
    return static_cast<std::int64_t>(seconds) * 1000;
}

bool ends_with_any_case(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text::ascii_lower(text.substr(text.size() - tail.size())) == tail;
}

}  // namespace

std::string instance_log_stem(std::string_view instance_id) {
    std::string stem;
    for (const char ch : instance_id) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')
            stem.push_back(ch);
        else if ((c & 0xC0) != 0x80)
            stem.push_back('_');
    }
    return stem;
}

std::optional<std::int64_t> local_stamp_ms(std::string_view stamp) {
    if (stamp.size() != 15 || stamp[8] != '-' || !all_digits(stamp.substr(0, 8)) || !all_digits(stamp.substr(9)))
        return std::nullopt;
    return local_ms(number_of(stamp.substr(0, 4)), number_of(stamp.substr(4, 2)), number_of(stamp.substr(6, 2)),
                    number_of(stamp.substr(9, 2)), number_of(stamp.substr(11, 2)), number_of(stamp.substr(13, 2)));
}

CapturedName read_captured_name(std::string_view file_name, std::string_view stem) {
    const std::string prefix = "game-" + std::string(stem) + "-";
    if (stem.empty() || !file_name.starts_with(prefix) || !file_name.ends_with(".log")) return {};
    auto rest = file_name.substr(prefix.size(), file_name.size() - prefix.size() - 4);
    // A second session in the same second carries "-2" ... "-20" after its stamp.
    if (rest.size() > 15) {
        if (rest[15] != '-' || !all_digits(rest.substr(16)) || rest.size() > 18) return {};
        rest = rest.substr(0, 15);
    }
    if (rest.size() != 15 || rest[8] != '-' || !all_digits(rest.substr(0, 8)) || !all_digits(rest.substr(9))) return {};
    return CapturedName{true, std::string(rest), local_stamp_ms(rest)};
}

bool is_own_log_name(std::string_view file_name) {
    if (file_name.empty() || file_name.front() == '.') return false;
    return ends_with_any_case(file_name, ".log") || ends_with_any_case(file_name, ".log.gz");
}

std::optional<std::int64_t> dated_log_start_ms(std::string_view file_name) {
    if (file_name.size() < 11 || file_name[10] != '-') return std::nullopt;
    const auto date = file_name.substr(0, 10);
    if (date[4] != '-' || date[7] != '-' || !all_digits(date.substr(0, 4)) || !all_digits(date.substr(5, 2)) ||
        !all_digits(date.substr(8, 2)))
        return std::nullopt;
    return local_ms(number_of(date.substr(0, 4)), number_of(date.substr(5, 2)), number_of(date.substr(8, 2)), 0, 0, 0);
}

}  // namespace zr_mc::gamefiles::logs

namespace zr_mc::gamefiles::fsops {

namespace {

namespace fs = std::filesystem;
using logs::LogFile;

struct Listed {
    std::string name;
    struct stat info {};
};

// The regular files of a folder by their own metadata (links are not followed); a missing folder
// lists nothing.
std::expected<std::vector<Listed>, Error> regular_files(const fs::path& folder) {
    std::vector<Listed> files;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        if (error == std::errc::no_such_file_or_directory) return files;
        return std::unexpected(Error::io(folder, error));
    }
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) return std::unexpected(Error::io(folder, error));
        Listed listed{it->path().filename().string(), {}};
        if (::lstat(it->path().c_str(), &listed.info) != 0 || !S_ISREG(listed.info.st_mode)) continue;
        files.push_back(std::move(listed));
    }
    return files;
}

std::optional<std::int64_t> modified_ms(const struct stat& info) {
    constexpr auto limit = std::numeric_limits<std::int64_t>::max() / 1000 - 1;
    const auto seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    if (seconds > limit || seconds < -limit) return std::nullopt;
    return seconds * 1000 + info.st_mtim.tv_nsec / 1'000'000;
}

// Later first; a file without a time after those with one.
bool later(const std::optional<std::int64_t>& a, const std::optional<std::int64_t>& b) {
    if (a && b) return *a > *b;
    return a.has_value() && !b.has_value();
}

}  // namespace

std::expected<std::vector<LogFile>, Error> list_game_logs(const fs::path& logs_dir, std::string_view instance_id) {
    auto files = regular_files(logs_dir);
    if (!files) return std::unexpected(files.error());
    const auto stem = logs::instance_log_stem(instance_id);
    std::vector<std::pair<std::string, LogFile>> found;
    for (const auto& file : *files) {
        auto name = logs::read_captured_name(file.name, stem);
        if (!name.belongs) continue;
        found.emplace_back(name.stamp, LogFile{file.name, name.started_ms, modified_ms(file.info),
                                               static_cast<std::uint64_t>(file.info.st_size)});
    }
    std::ranges::stable_sort(found, [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first > b.first;
        if (a.second.modified_ms != b.second.modified_ms) return later(a.second.modified_ms, b.second.modified_ms);
        return a.second.file_name > b.second.file_name;
    });
    std::vector<LogFile> listed;
    listed.reserve(found.size());
    for (auto& [stamp, file] : found) listed.push_back(std::move(file));
    return listed;
}

std::expected<std::vector<LogFile>, Error> list_own_logs(const fs::path& logs_dir) {
    auto files = regular_files(logs_dir);
    if (!files) return std::unexpected(files.error());
    std::vector<LogFile> listed;
    for (const auto& file : *files) {
        if (!logs::is_own_log_name(file.name) || file.info.st_size <= 0) continue;
        listed.push_back(LogFile{file.name, logs::dated_log_start_ms(file.name), modified_ms(file.info),
                                 static_cast<std::uint64_t>(file.info.st_size)});
    }
    std::ranges::sort(listed, [](const LogFile& a, const LogFile& b) {
        if (a.modified_ms != b.modified_ms) return later(a.modified_ms, b.modified_ms);
        return a.file_name > b.file_name;
    });
    return listed;
}

}  // namespace zr_mc::gamefiles::fsops

#include "zr_mc/launch/log.hpp"

#include "zr_mc/gamefiles/logs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <stdexcept>
#include <system_error>

#include "../text.hpp"
#include "zr_log/log.hpp"
#include "zr_regex/regex.hpp"

namespace zr_mc::launch::log {

namespace {

constexpr std::string_view TARGET = "zr_mc::launch::log";

// Callers keep the result in a function-local static: compiled once, shared by all threads.
zr_regex::Regex compiled(const char* pattern) {
    auto regex = zr_regex::Regex::compile(pattern, {}, zr_regex::Utf::Lenient, zr_regex::Engine::Jit);
    if (!regex) throw std::logic_error(std::string("a log pattern does not compile: ") + regex.error());
    return std::move(*regex);
}

const zr_regex::Regex& layout_line() {
    static const zr_regex::Regex regex = compiled(
        "^\\[(?:[^\\]]*?\\s)?(?P<time>\\d{1,2}:\\d{2}:\\d{2})(?:[.,]\\d+)?\\] \\[(?P<thread>[^\\]]*?)/"
        "(?P<level>[A-Za-z]+)\\](?: \\[(?P<logger>[^\\]]*)\\]| \\((?P<logger2>[^)]*)\\))?:? ?(?P<msg>.*)$");
    return regex;
}

const zr_regex::Regex& short_line() {
    static const zr_regex::Regex regex = compiled(
        "^(?:\\[(?P<t1>\\d{1,2}:\\d{2}:\\d{2}) (?P<l1>[A-Z]+)\\]:?|(?:\\d{4}-\\d{2}-\\d{2} )(?P<t2>\\d{2}:\\d{2}:\\d{2}) "
        "\\[(?P<l2>[A-Z]+)\\]) ?(?P<msg>.*)$");
    return regex;
}

const zr_regex::Regex& java_exception_line() {
    static const zr_regex::Regex regex =
        compiled("^(?:[A-Za-z_$][\\w$]*\\.)+[A-Za-z_$][\\w$]*(?:Exception|Error|Throwable)(?::|$)");
    return regex;
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string_view trim_line_ends(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    return text;
}

std::string_view trim_ascii_space(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// The text of a named group; empty when it took no part.
std::string group(const zr_regex::Regex::Match& match, const zr_regex::Regex& regex, const char* name) {
    const int number = regex.group_number(name);
    if (number < 0) return {};
    return std::string(match.group(static_cast<std::size_t>(number)).value_or(std::string_view()));
}

bool took_part(const zr_regex::Regex::Match& match, const zr_regex::Regex& regex, const char* name) {
    const int number = regex.group_number(name);
    return number >= 0 && match.group(static_cast<std::size_t>(number)).has_value();
}

std::string local_clock_time(std::int64_t milliseconds) {
    std::int64_t seconds = milliseconds / 1000;
    if (milliseconds % 1000 < 0) --seconds;
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // Without a usable zone the C library answers in UTC.
    if (!::localtime_r(&time, &parts)) return {};
    char buffer[16];
    const auto size = std::strftime(buffer, sizeof buffer, "%H:%M:%S", &parts);
    return std::string(buffer, size);
}

std::optional<std::int64_t> parse_signed(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A numeric character reference's digits ("x41", "65", "+65"): the scalar value it names.
std::optional<char32_t> numeric_reference(std::string_view name) {
    int base = 10;
    if (!name.empty() && (name.front() == 'x' || name.front() == 'X')) {
        base = 16;
        name.remove_prefix(1);
    }
    if (!name.empty() && name.front() == '+') name.remove_prefix(1);
    if (name.empty()) return std::nullopt;
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value, base);
    if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(value);
}

}  // namespace

std::string_view level_text(LogLevel level) {
    switch (level) {
    case LogLevel::Trace: return "TRACE";
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Info: return "INFO";
    case LogLevel::Warn: return "WARN";
    case LogLevel::Error: return "ERROR";
    case LogLevel::Fatal: return "FATAL";
    }
    return "INFO";
}

std::optional<LogLevel> level_from_word(std::string_view word) {
    const std::string upper = [&] {
        std::string text(zr_mc::text::trim(word));
        for (auto& c : text)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return text;
    }();
    struct Entry {
        std::string_view word;
        LogLevel level;
    };
    static constexpr Entry table[] = {
        {"TRACE", LogLevel::Trace}, {"FINER", LogLevel::Trace},   {"FINEST", LogLevel::Trace},
        {"DEBUG", LogLevel::Debug}, {"FINE", LogLevel::Debug},    {"CONFIG", LogLevel::Debug},
        {"INFO", LogLevel::Info},   {"WARN", LogLevel::Warn},     {"WARNING", LogLevel::Warn},
        {"ERROR", LogLevel::Error}, {"SEVERE", LogLevel::Error},  {"FATAL", LogLevel::Fatal},
    };
    for (const auto& entry : table)
        if (entry.word == upper) return entry.level;
    return std::nullopt;
}

LogLevel guess_level(std::string_view text) {
    const auto t = text.substr(std::min(text.size(), text.find_first_not_of(" \t\r\n\f\v")));
    if (contains(text, "FATAL") || contains(text, "#@!@#")) return LogLevel::Fatal;
    if (contains(text, "ERROR")) return LogLevel::Error;
    for (std::string_view prefix : {"at ", "Caused by:", "Exception in thread", "Error:", "... "})
        if (starts_with(t, prefix)) return LogLevel::Error;
    if (contains(text, "Exception:") || contains(text, "Error occurred")) return LogLevel::Error;
    if (contains(text, "WARN") || starts_with(t, "Warning:")) return LogLevel::Warn;
    if (contains(text, "DEBUG")) return LogLevel::Debug;
    return LogLevel::Info;
}

std::string to_text(const LogLine& line) {
    std::string text;
    text.reserve(line.message.size() + 48);
    if (line.thread) {
        if (line.time) text.append("[").append(*line.time).append("] ");
        text.append("[").append(*line.thread).append("/").append(level_text(line.level)).append("]");
        if (line.logger) text.append(" [").append(*line.logger).append("]");
        text.append(": ");
    } else if (line.time) {
        text.append("[").append(*line.time).append("] [").append(level_text(line.level)).append("]: ");
    }
    text.append(line.message);
    return text;
}

LogLine parse_plain_line(std::string_view text) {
    const auto line = trim_line_ends(text);
    const auto& layout = layout_line();
    if (auto match = layout.find(line)) {
        if (auto level = level_from_word(group(*match, layout, "level"))) {
            LogLine result;
            result.time = group(*match, layout, "time");
            result.level = *level;
            result.thread = group(*match, layout, "thread");
            auto logger = took_part(*match, layout, "logger") ? group(*match, layout, "logger")
                                                              : group(*match, layout, "logger2");
            if (!logger.empty()) result.logger = std::move(logger);
            result.message = group(*match, layout, "msg");
            return result;
        }
    }
    const auto& brief = short_line();
    if (auto match = brief.find(line)) {
        const bool first_form = took_part(*match, brief, "l1");
        if (auto level = level_from_word(group(*match, brief, first_form ? "l1" : "l2"))) {
            LogLine result;
            result.time = group(*match, brief, first_form ? "t1" : "t2");
            result.level = *level;
            result.message = group(*match, brief, "msg");
            return result;
        }
    }
    LogLine result;
    result.level = guess_level(line);
    result.message = std::string(line);
    return result;
}

std::string xml_unescape(std::string_view text) {
    if (!contains(text, "&")) return std::string(text);
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            result.push_back(text[i++]);
            continue;
        }
        const auto end = text.find(';', i + 1);
        if (end != std::string_view::npos && end - i - 1 <= 10) {
            const auto name = text.substr(i + 1, end - i - 1);
            std::optional<std::string_view> named;
            if (name == "lt") named = "<";
            else if (name == "gt") named = ">";
            else if (name == "amp") named = "&";
            else if (name == "quot") named = "\"";
            else if (name == "apos") named = "'";
            if (named) {
                result.append(*named);
                i = end + 1;
                continue;
            }
            if (name.size() > 1 && name.front() == '#') {
                if (auto code = numeric_reference(name.substr(1))) {
                    zr_mc::text::append_utf8(result, *code);
                    i = end + 1;
                    continue;
                }
            }
        }
        result.push_back('&');
        ++i;
    }
    return result;
}

std::optional<std::string> xml_element_text(std::string_view text, std::string_view name) {
    const std::string open = "<" + std::string(name) + ">";
    const std::string close = "</" + std::string(name) + ">";
    const auto start = text.find(open);
    if (start == std::string_view::npos) return std::nullopt;
    std::string result, pending;
    std::size_t at = start + open.size();
    while (at < text.size()) {
        if (text.compare(at, 9, "<![CDATA[") == 0) {
            result += xml_unescape(pending);
            pending.clear();
            const auto end = text.find("]]>", at + 9);
            if (end == std::string_view::npos) {
                result.append(text.substr(at + 9));
                return result;
            }
            result.append(text.substr(at + 9, end - at - 9));
            at = end + 3;
        } else if (text.compare(at, close.size(), close) == 0) {
            break;
        } else {
            const auto next = text.find('<', at + 1);
            if (next == std::string_view::npos) {
                pending.append(text.substr(at));
                break;
            }
            pending.append(text.substr(at, next - at));
            at = next;
        }
    }
    result += xml_unescape(pending);
    return result;
}

std::optional<LogLine> parse_log4j_events(std::string_view text) {
    const auto begin = text.find("<log4j:Event");
    if (begin == std::string_view::npos) return std::nullopt;
    const auto tag_end = text.find('>', begin);
    if (tag_end == std::string_view::npos) return std::nullopt;
    const auto tag = text.substr(begin, tag_end - begin);

    std::map<std::string, std::string, std::less<>> attributes;
    std::size_t position = 0;
    for (;;) {
        const auto equals = tag.find("=\"", position);
        if (equals == std::string_view::npos) break;
        auto before = tag.substr(position, equals - position);
        if (auto blank = before.find_last_of(" \t\r\n\f\v"); blank != std::string_view::npos)
            before.remove_prefix(blank + 1);
        const auto value_end = tag.find('"', equals + 2);
        if (value_end == std::string_view::npos) break;
        attributes[std::string(trim_ascii_space(before))] = xml_unescape(tag.substr(equals + 2, value_end - equals - 2));
        position = value_end + 1;
    }
    auto attribute = [&](std::string_view name) -> const std::string* {
        auto found = attributes.find(name);
        return found == attributes.end() ? nullptr : &found->second;
    };

    LogLine line;
    line.level = LogLevel::Info;
    if (const auto* level = attribute("level"))
        line.level = level_from_word(*level).value_or(LogLevel::Info);
    if (const auto* stamp = attribute("timestamp")) {
        constexpr std::int64_t earliest = -377705023201000, latest = 253402207200000;
        if (auto ms = parse_signed(trim_ascii_space(*stamp)); ms && *ms >= earliest && *ms <= latest) {
            auto time = local_clock_time(*ms);
            if (!time.empty()) line.time = std::move(time);
        }
    }
    if (const auto* thread = attribute("thread")) line.thread = *thread;
    if (const auto* logger = attribute("logger"); logger && !logger->empty()) line.logger = *logger;

    auto message = xml_element_text(text, "log4j:Message").value_or(std::string());
    auto throwable = xml_element_text(text, "log4j:Throwable");
    if (throwable && zr_mc::text::is_blank(*throwable)) throwable.reset();
    line.message = std::string(trim_line_ends(message));
    if (throwable) {
        const auto trace = trim_line_ends(*throwable);
        if (line.message.empty())
            line.message = std::string(trace);
        else
            line.message.append("\n").append(trace);
    }
    return line;
}

std::pair<bool, std::int64_t> latest_log_written_since(const std::filesystem::path& game_dir, std::int64_t start_ms) {
    struct stat info {};
    if (::stat((game_dir / "logs" / "latest.log").c_str(), &info) != 0) return {false, 0};
    std::int64_t ms = 0;
    if (info.st_mtim.tv_sec >= 0) {
        constexpr auto max = std::numeric_limits<std::int64_t>::max();
        const auto seconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
        ms = seconds > (max - 999) / 1000 ? max : seconds * 1000 + info.st_mtim.tv_nsec / 1'000'000;
    }
    return {ms > start_ms, ms};
}

std::optional<GameLogName> parse_game_log_name(std::string_view name) {
    if (name.size() < 26 || !starts_with(name, "game-") || name.substr(name.size() - 4) != ".log") return std::nullopt;
    const auto stamp = name.substr(name.size() - 19, 15);
    auto digits = [](std::string_view text) { return text.find_first_not_of("0123456789") == std::string_view::npos; };
    if (name[name.size() - 20] != '-' || stamp[8] != '-' || !digits(stamp.substr(0, 8)) || !digits(stamp.substr(9)))
        return std::nullopt;
    const auto instance = name.substr(5, name.size() - 20 - 5);
    if (instance.empty()) return std::nullopt;
    return GameLogName{std::string(instance), std::string(stamp)};
}

bool is_log_continuation(std::string_view line) {
    if (line.empty()) return false;
    if (line.front() == '\t' || line.front() == ' ') return true;
    for (std::string_view prefix : {"Caused by: ", "Suppressed: ", "... "})
        if (starts_with(line, prefix)) return true;
    return java_exception_line().search(line);
}

GameLogFile::GameLogFile(GameLogFile&& other) noexcept
    : path_(std::move(other.path_)),
      bytes_written_(other.bytes_written_),
      fd_(std::exchange(other.fd_, -1)),
      truncation_noted_(other.truncation_noted_) {}

GameLogFile& GameLogFile::operator=(GameLogFile&& other) noexcept {
    if (this != &other) {
        close();
        path_ = std::move(other.path_);
        bytes_written_ = other.bytes_written_;
        fd_ = std::exchange(other.fd_, -1);
        truncation_noted_ = other.truncation_noted_;
    }
    return *this;
}

GameLogFile::~GameLogFile() { close(); }

void GameLogFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

namespace {

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

void GameLogFile::write_line(std::string_view text) {
    if (fd_ < 0) return;
    if (bytes_written_ < LIMIT_BYTES) {
        std::string line;
        line.reserve(text.size() + 1);
        line.append(text).push_back('\n');
        if (!write_all(fd_, line)) {
            close();
            return;
        }
        bytes_written_ += line.size();
    } else if (!truncation_noted_) {
        (void)write_all(fd_, "[log truncated: " + std::to_string(LIMIT_BYTES / (1024 * 1024)) + " MB limit reached]\n");
        truncation_noted_ = true;
    }
}

GameLogFile open_game_log(const std::filesystem::path& logs_dir, std::string_view instance_id, std::string_view header) {
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    if (::localtime_r(&now, &parts)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);

    const std::string instance = zr_mc::gamefiles::logs::instance_log_stem(instance_id);

    std::error_code error;
    std::filesystem::create_directories(logs_dir, error);
    GameLogFile file;
    if (!error) {
        for (int attempt = 1; attempt <= 20; ++attempt) {
            const std::string name = "game-" + instance + "-" + stamp +
                                     (attempt == 1 ? std::string() : "-" + std::to_string(attempt)) + ".log";
            const auto path = logs_dir / name;
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                file.fd_ = fd;
                file.path_ = path;
                break;
            }
            error = std::error_code(errno, std::system_category());
            if (errno != EEXIST) break;
        }
    }
    if (file.fd_ < 0) {
        ZR_WARN(TARGET, "cannot create the game log file", {"dir", logs_dir}, {"error", error.message()});
        return GameLogFile();
    }
    file.write_line(header);
    return file;
}

}  // namespace zr_mc::launch::log

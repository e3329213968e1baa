#include "zr_log/log.hpp"

#include <fmt/format.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace zr_log {
namespace {

constexpr int level_off = 5;

std::optional<int> parse_level(std::string_view word) {
    std::string lower(word);
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    });
    if (lower == "trace") return 0;
    if (lower == "debug") return 1;
    if (lower == "info") return 2;
    if (lower == "warn" || lower == "warning") return 3;
    if (lower == "error") return 4;
    if (lower == "off") return level_off;
    return std::nullopt;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

spdlog::level::level_enum to_spdlog(Level level) {
    switch (level) {
        case Level::Trace: return spdlog::level::trace;
        case Level::Debug: return spdlog::level::debug;
        case Level::Info: return spdlog::level::info;
        case Level::Warn: return spdlog::level::warn;
        case Level::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

// The default sink: plain lines on standard error, coloured unless NO_COLOR is set.
class StderrSink final : public Sink {
public:
    StderrSink() {
        if (std::getenv("NO_COLOR") != nullptr) {
            sink_ = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        } else {
            sink_ = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        }
        sink_->set_formatter(std::make_unique<spdlog::pattern_formatter>("%Y-%m-%dT%H:%M:%S.%fZ %^%5l%$ %v", spdlog::pattern_time_type::utc));
    }

    void write(const Record& record) override {
        auto line = format_line(record);
        spdlog::details::log_msg message(spdlog::string_view_t(record.target.data(), record.target.size()),
                                         to_spdlog(record.level), line);
        sink_->log(message);
    }

    void flush() override { sink_->flush(); }

private:
    std::shared_ptr<spdlog::sinks::sink> sink_;
};

struct Global {
    std::mutex mutex;
    Filter filter = Filter::parse("info");
    std::shared_ptr<Sink> sink = std::make_shared<StderrSink>();
    std::atomic<int> most_verbose{static_cast<int>(Level::Info)};
};

Global& global() {
    static Global* instance = new Global();  // never destroyed: logging may run during exit
    return *instance;
}

bool needs_quotes(std::string_view value) {
    if (value.empty()) return true;
    return std::ranges::any_of(value, [](char c) { return c == ' ' || c == '"' || c == '=' || c == '\n' || c == '\t'; });
}

void append_quoted(std::string& out, std::string_view value) {
    out.push_back('"');
    for (char c : value) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default: out.push_back(c);
        }
    }
    out.push_back('"');
}

}  // namespace

std::string_view to_string(Level level) {
    switch (level) {
        case Level::Trace: return "TRACE";
        case Level::Debug: return "DEBUG";
        case Level::Info: return "INFO";
        case Level::Warn: return "WARN";
        case Level::Error: return "ERROR";
    }
    return "INFO";
}

Field::Field(std::string_view key, double value) : key(key), value(fmt::format("{}", value)) {}

Filter Filter::parse(std::string_view text, std::vector<std::string>* warnings) {
    Filter filter;
    while (!text.empty()) {
        auto comma = text.find(',');
        auto part = trim(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (part.empty()) continue;
        auto equals = part.find('=');
        if (equals == std::string_view::npos) {
            if (auto level = parse_level(part)) {
                filter.default_level_ = *level;
            } else {
                // A bare word that is not a level names a target at every level.
                filter.directives_.push_back({std::string(part), 0});
            }
            continue;
        }
        auto target = trim(part.substr(0, equals));
        auto level = parse_level(trim(part.substr(equals + 1)));
        if (target.empty() || !level) {
            if (warnings) warnings->push_back(fmt::format("ignoring log filter directive '{}'", part));
            continue;
        }
        filter.directives_.push_back({std::string(target), *level});
    }
    return filter;
}

bool Filter::enabled(Level level, std::string_view target) const {
    int threshold = default_level_;
    std::size_t best = 0;
    bool matched = false;
    for (const auto& directive : directives_) {
        if (target.starts_with(directive.target) && (!matched || directive.target.size() >= best)) {
            best = directive.target.size();
            threshold = directive.level;
            matched = true;
        }
    }
    return static_cast<int>(level) >= threshold && threshold != level_off;
}

int Filter::most_verbose() const {
    int most = default_level_;
    for (const auto& directive : directives_) most = std::min(most, directive.level);
    return most;
}

void set_filter(Filter filter) {
    auto& g = global();
    std::lock_guard lock(g.mutex);
    g.most_verbose.store(filter.most_verbose(), std::memory_order_relaxed);
    g.filter = std::move(filter);
}

void set_sink(std::shared_ptr<Sink> new_sink) {
    auto& g = global();
    std::lock_guard lock(g.mutex);
    g.sink = new_sink ? std::move(new_sink) : std::make_shared<StderrSink>();
}

std::shared_ptr<Sink> sink() {
    auto& g = global();
    std::lock_guard lock(g.mutex);
    return g.sink;
}

bool maybe_enabled(Level level) {
    return static_cast<int>(level) >= global().most_verbose.load(std::memory_order_relaxed);
}

bool enabled(Level level, std::string_view target) {
    auto& g = global();
    std::lock_guard lock(g.mutex);
    return g.filter.enabled(level, target);
}

void write(Level level, std::string_view target, std::string_view message, std::initializer_list<Field> fields) {
    std::shared_ptr<Sink> current = sink();
    current->write(Record{level, target, message, std::span<const Field>(fields.begin(), fields.size())});
}

std::string format_line(const Record& record) {
    std::string line;
    line.reserve(record.target.size() + record.message.size() + 32 * record.fields.size() + 4);
    line += record.target;
    line += ": ";
    line += record.message;
    for (const auto& field : record.fields) {
        line.push_back(' ');
        line += field.key;
        line.push_back('=');
        if (needs_quotes(field.value)) {
            append_quoted(line, field.value);
        } else {
            line += field.value;
        }
    }
    return line;
}

}  // namespace zr_log

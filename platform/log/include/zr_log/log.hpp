// Leveled, filtered logging by target with key=value fields.
//
// Every library logs under its own target ("zr_net.download", "zr_mc::install",
// "zorvanta_launcher_lib::identity"). The process-wide filter decides per target and level;
// a disabled call costs one relaxed atomic load and no formatting. The sink that writes
// records (terminal, daily files) is installed by the application at start-up.
#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zr_log {

enum class Level : std::uint8_t { Trace, Debug, Info, Warn, Error };

std::string_view to_string(Level level);

// One key=value pair of a record. Values are formatted when the field is built, which only
// happens after the level check of the ZR_LOG macros.
struct Field {
    std::string_view key;
    std::string value;

    Field(std::string_view key, std::string_view value) : key(key), value(value) {}
    Field(std::string_view key, const char* value) : key(key), value(value ? value : "") {}
    Field(std::string_view key, const std::string& value) : key(key), value(value) {}
    Field(std::string_view key, std::string&& value) : key(key), value(std::move(value)) {}
    Field(std::string_view key, const std::filesystem::path& value) : key(key), value(value.string()) {}
    Field(std::string_view key, bool value) : key(key), value(value ? "true" : "false") {}
    Field(std::string_view key, double value);
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    Field(std::string_view key, T value) : key(key), value(std::to_string(value)) {}
};

struct Record {
    Level level;
    std::string_view target;
    std::string_view message;
    std::span<const Field> fields;
};

// Where records go. Implementations must be thread-safe: records arrive from every thread.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void write(const Record& record) = 0;
    virtual void flush() {}
};

// A filter in the usual directive form: "info,zorvanta_launcher_lib=debug,zr_=debug".
// A bare level sets the default; "target=level" applies to every target that starts with
// `target`; the longest matching target wins. "off" silences.
class Filter {
public:
    struct Directive {
        std::string target;
        int level;  // index of Level, or 5 for off
    };

    // Parses `text`; directives that cannot be read are skipped and described in `warnings`.
    static Filter parse(std::string_view text, std::vector<std::string>* warnings = nullptr);

    bool enabled(Level level, std::string_view target) const;
    // The most verbose level any target can reach; a quick first check.
    int most_verbose() const;
    const std::vector<Directive>& directives() const { return directives_; }

private:
    int default_level_ = static_cast<int>(Level::Info);
    std::vector<Directive> directives_;
};

// Installs the process-wide filter and sink. The default filter is "info" and the default
// sink writes plain lines to standard error.
void set_filter(Filter filter);
void set_sink(std::shared_ptr<Sink> sink);
std::shared_ptr<Sink> sink();

bool enabled(Level level, std::string_view target);
void write(Level level, std::string_view target, std::string_view message,
           std::initializer_list<Field> fields = {});

// Formats a record as one line: "LEVEL target: message key=value key2=\"two words\"".
std::string format_line(const Record& record);

// A fast first check used by the macros; true when some target may log at `level`.
bool maybe_enabled(Level level);

}  // namespace zr_log

#define ZR_LOG(level, target, message, ...)                                              \
    do {                                                                                 \
        if (::zr_log::maybe_enabled(level) && ::zr_log::enabled(level, target))          \
            ::zr_log::write(level, target, message, {__VA_ARGS__});                      \
    } while (0)

#define ZR_TRACE(target, message, ...) ZR_LOG(::zr_log::Level::Trace, target, message __VA_OPT__(,) __VA_ARGS__)
#define ZR_DEBUG(target, message, ...) ZR_LOG(::zr_log::Level::Debug, target, message __VA_OPT__(,) __VA_ARGS__)
#define ZR_INFO(target, message, ...) ZR_LOG(::zr_log::Level::Info, target, message __VA_OPT__(,) __VA_ARGS__)
#define ZR_WARN(target, message, ...) ZR_LOG(::zr_log::Level::Warn, target, message __VA_OPT__(,) __VA_ARGS__)
#define ZR_ERROR(target, message, ...) ZR_LOG(::zr_log::Level::Error, target, message __VA_OPT__(,) __VA_ARGS__)

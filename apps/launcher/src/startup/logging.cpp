#include "startup/logging.hpp"

#include <glib.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <fmt/format.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <mutex>

#include "zr_data/logs.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::logging {
namespace fs = std::filesystem;
namespace {

constexpr const char* target = "zorvanta_launcher_lib";

bool valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
        if (extra == 4 || (extra > 0 && i + extra >= text.size())) return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

spdlog::level::level_enum to_spdlog(zr_log::Level level) {
    switch (level) {
        case zr_log::Level::Trace: return spdlog::level::trace;
        case zr_log::Level::Debug: return spdlog::level::debug;
        case zr_log::Level::Info: return spdlog::level::info;
        case zr_log::Level::Warn: return spdlog::level::warn;
        case zr_log::Level::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

class LauncherSink final : public zr_log::Sink {
public:
    explicit LauncherSink(std::unique_ptr<zr_data::DailyLog> file) : file_(std::move(file)) {
        terminal_ = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        terminal_->set_formatter(std::make_unique<spdlog::pattern_formatter>("%Y-%m-%dT%H:%M:%S.%fZ %^%5l%$ %v", spdlog::pattern_time_type::utc));
    }

    void write(const zr_log::Record& record) override {
        auto body = zr_log::format_line(record);
        spdlog::details::log_msg message(spdlog::string_view_t(record.target.data(), record.target.size()), to_spdlog(record.level), body);
        terminal_->log(message);
        if (!file_) return;
        auto line = file_line(record, std::chrono::system_clock::now());
        std::lock_guard lock(file_mutex_);
        auto written = file_->write_all({reinterpret_cast<const std::uint8_t*>(line.data()), line.size()});
        if (!written) std::fprintf(stderr, "log file write failed: %s\n", written.error().message().c_str());
    }

    void flush() override { terminal_->flush(); }

private:
    std::shared_ptr<spdlog::sinks::sink> terminal_;
    std::mutex file_mutex_;
    std::unique_ptr<zr_data::DailyLog> file_;
};

std::atomic<bool> sink_installed{false};
std::atomic<bool> bridge_installed{false};

void glib_to_log(const gchar* domain, GLogLevelFlags flags, std::string_view message) {
    zr_log::Level level = zr_log::Level::Info;
    if (flags & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) level = zr_log::Level::Error;
    else if (flags & G_LOG_LEVEL_WARNING) level = zr_log::Level::Warn;
    else if (flags & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) level = zr_log::Level::Info;
    else if (flags & G_LOG_LEVEL_DEBUG) level = zr_log::Level::Debug;
    std::string target_name = std::string("glib::") + (domain && domain[0] ? domain : "default");
    if (zr_log::maybe_enabled(level) && zr_log::enabled(level, target_name)) zr_log::write(level, target_name, std::string(message));
}

// The plain g_log() road.
void glib_plain_to_log(const gchar* domain, GLogLevelFlags flags, const gchar* message, gpointer) {
    glib_to_log(domain, flags, message ? message : "");
}

// The structured road: GTK and GLib built with structured logging call g_log_structured(),
// which never reaches the plain handler.
GLogWriterOutput glib_structured_to_log(GLogLevelFlags flags, const GLogField* fields, gsize count, gpointer) {
    const gchar* domain = nullptr;
    std::string_view message;
    for (gsize i = 0; i < count; ++i) {
        std::string_view key = fields[i].key;
        auto text = [&] {
            auto* value = static_cast<const char*>(fields[i].value);
            return fields[i].length < 0 ? std::string_view(value) : std::string_view(value, static_cast<std::size_t>(fields[i].length));
        };
        if (key == "GLIB_DOMAIN" && fields[i].length < 0) domain = static_cast<const gchar*>(fields[i].value);
        else if (key == "MESSAGE" && fields[i].value) message = text();
    }
    glib_to_log(domain, flags, message);
    return G_LOG_WRITER_HANDLED;
}

}  // namespace

zr_log::Filter choose_filter(std::optional<std::string_view> variable) {
    std::string text(default_filter);
    if (variable && valid_utf8(*variable)) {
        std::vector<std::string> warnings;
        zr_log::Filter::parse(*variable, &warnings);
        if (warnings.empty()) text = std::string(*variable);
    }
    for (auto websocket : websocket_targets) text += fmt::format(",{}=info", websocket);
    return zr_log::Filter::parse(text);
}

std::string file_line(const zr_log::Record& record, std::chrono::system_clock::time_point when) {
    auto since_epoch = when.time_since_epoch();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch - seconds).count();
    std::time_t plain = seconds.count();
    std::tm local{};
    localtime_r(&plain, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    return fmt::format("{}.{:03} {:>5} {}\n", stamp, millis, zr_log::to_string(record.level), zr_log::format_line(record));
}

void install(const fs::path& data_dir) {
    if (sink_installed.exchange(true)) return;
    std::optional<std::string_view> variable;
    if (const char* value = std::getenv(filter_variable)) variable = value;
    auto filter = choose_filter(variable);

    auto folder = data_dir / "logs";
    std::unique_ptr<zr_data::DailyLog> file;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "launcher log file unavailable: %s\n", error.message().c_str());
    } else {
        file = std::make_unique<zr_data::DailyLog>(folder, 7);
        // Log lines hold player names and paths: only the player may read them.
        file->set_file_mode(0600);
    }
    zr_log::set_filter(std::move(filter));
    zr_log::set_sink(std::make_shared<LauncherSink>(std::move(file)));

    if (!bridge_installed.exchange(true)) {
        g_log_set_default_handler(glib_plain_to_log, nullptr);
        g_log_set_writer_func(glib_structured_to_log, nullptr, nullptr);
    }
}

void install_panic_hook(std::function<void(std::string_view what)> record) {
    static std::function<void(std::string_view)> recorder;
    recorder = std::move(record);
    // The hook in place before keeps its say: it writes the usual message after ours.
    auto previous_hook = zr_rt::panic_hook();
    zr_rt::set_panic_hook([previous_hook](std::string_view task, std::string_view what) {
        ZR_ERROR(target, "the launcher panicked", {"panic", std::string(what)}, {"task", std::string(task)});
        if (recorder) recorder(what);
        if (previous_hook) {
            previous_hook(task, what);
        } else {
            std::fprintf(stderr, "task '%.*s' panicked: %.*s\n", static_cast<int>(task.size()), task.data(),
                         static_cast<int>(what.size()), what.data());
        }
    });
    static std::terminate_handler previous = std::set_terminate([] {
        std::string what = "unknown";
        if (auto current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& failure) {
                what = failure.what();
            } catch (...) {
            }
        }
        ZR_ERROR(target, "the launcher panicked", {"panic", what});
        if (recorder) recorder(what);
        if (previous) previous();
        std::abort();
    });
}

}  // namespace zorvanta_launcher_lib::logging

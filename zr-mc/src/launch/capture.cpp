#include "zr_mc/launch/capture.hpp"

#include <zr_rt/process.hpp>

#include "../text.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/mask.hpp"

namespace zr_mc::launch::process {

namespace {

constexpr std::string_view TARGET = "zr_mc::launch::process";

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string_view trim_start(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::chrono::nanoseconds since(MonoTime start) {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return elapsed < std::chrono::nanoseconds::zero() ? std::chrono::nanoseconds::zero()
                                                      : std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed);
}

void mask_field(std::string& field, const std::vector<std::string>& secrets) {
    field = zr_mc::mask::mask_with_patterns(std::move(field));
    for (const auto& secret : secrets) {
        if (secret.empty()) continue;
        for (auto at = field.find(secret); at != std::string::npos; at = field.find(secret, at + zr_mc::mask::MASK.size()))
            field.replace(at, secret.size(), zr_mc::mask::MASK);
    }
}

}  // namespace

std::string_view to_string(WindowSignal signal) {
    switch (signal) {
    case WindowSignal::Probe: return "Probe";
    case WindowSignal::Log: return "Log";
    case WindowSignal::GaveUp: return "GaveUp";
    }
    return "Log";
}

GameOutput::GameOutput(MonoTime start, WallTime started_at, EventSink sink, log::GameLogFile log_file,
                       bool probe_active, std::vector<std::string> secrets)
    : start_(start),
      started_at_(started_at),
      sink_(std::move(sink)),
      secrets_(std::move(secrets)),
      log_file_(std::move(log_file)),
      probe_active_(probe_active) {}

std::shared_ptr<GameOutput> GameOutput::adopted(MonoTime start, WallTime started_at,
                                                std::chrono::nanoseconds window_after) {
    auto output = std::make_shared<GameOutput>(start, started_at, EventSink{}, log::GameLogFile(), false);
    output->window_after_ = window_after;
    output->window_shown_.store(true, std::memory_order_release);
    return output;
}

void GameOutput::send(const GameProcessEvent& event) const {
    if (sink_) sink_(event);
}

void GameOutput::push_line(log::LogLine line) {
    line = mask_log_line(std::move(line), secrets_);
    {
        std::lock_guard lock(log_mutex_);
        log_file_.write_line(log::to_text(line));
    }
    bool window = false;
    if (!window_shown()) {
        const auto marker = window_marker(line.message);
        window = marker == WindowMarker::Strong || (marker == WindowMarker::Weak && !probe_active_);
    }
    {
        std::lock_guard lock(tail_mutex_);
        if (tail_.size() >= TAIL_LINES) tail_.pop_front();
        tail_.push_back(line);
    }
    send(Line{std::move(line)});
    if (window) mark_window_shown(WindowSignal::Log);
}

void GameOutput::mark_window_shown(WindowSignal by) {
    if (ended()) return;
    if (window_shown_.exchange(true, std::memory_order_acq_rel)) return;
    const auto elapsed = since(start_);
    {
        std::lock_guard lock(window_mutex_);
        window_after_ = elapsed;
    }
    ZR_INFO(TARGET, "game window shown", {"by", to_string(by)},
            {"after_ms", std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()});
    send(WindowShown{});
}

std::string GameOutput::tail_text() const {
    std::lock_guard lock(tail_mutex_);
    std::string text;
    text.reserve(tail_.size() * 80);
    for (const auto& line : tail_) text.append(log::to_text(line)).push_back('\n');
    return text;
}

std::size_t GameOutput::tail_size() const {
    std::lock_guard lock(tail_mutex_);
    return tail_.size();
}

std::optional<std::chrono::nanoseconds> GameOutput::window_after() const {
    std::lock_guard lock(window_mutex_);
    return window_after_;
}

std::optional<WallTime> GameOutput::window_shown_at() const {
    std::lock_guard lock(window_mutex_);
    if (!window_after_) return std::nullopt;
    return started_at_ + std::chrono::duration_cast<WallTime::duration>(*window_after_);
}

void GameOutput::close_log() {
    std::lock_guard lock(log_mutex_);
    log_file_.close();
}

std::optional<std::filesystem::path> GameOutput::log_path() const {
    std::lock_guard lock(log_mutex_);
    return log_file_.path();
}

WindowMarker window_marker(std::string_view message) {
    const auto text = trim_start(message);
    for (std::string_view weak : {"Backend library: LWJGL", "LWJGL Version", "Requested GL version"})
        if (starts_with(text, weak)) return WindowMarker::Weak;
    for (std::string_view strong : {"Reloading ResourceManager", "Sound engine started", "OpenAL initialized"})
        if (starts_with(text, strong)) return WindowMarker::Strong;
    if (starts_with(text, "Created: ") && text.find("atlas") != std::string_view::npos) return WindowMarker::Strong;
    return WindowMarker::None;
}

log::LogLine mask_log_line(log::LogLine line, const std::vector<std::string>& secrets) {
    mask_field(line.message, secrets);
    if (line.thread) mask_field(*line.thread, secrets);
    if (line.logger) mask_field(*line.logger, secrets);
    return line;
}

std::vector<log::LogLine> EventAssembler::feed(std::string_view line) {
    if (inside_) {
        pending_.append(line).push_back('\n');
        if (line.find("</log4j:Event>") != std::string_view::npos) {
            inside_ = false;
            return take_event();
        }
        if (pending_.size() - 1 >= EVENT_LIMIT_BYTES) {
            inside_ = false;
            return finish();
        }
        return {};
    }
    const auto t = trim_start(line);
    if (starts_with(t, "<log4j:Event")) {
        pending_.clear();
        pending_.append(t).push_back('\n');
        if (t.find("</log4j:Event>") != std::string_view::npos) return take_event();
        inside_ = true;
        return {};
    }
    if (zr_mc::text::is_blank(line)) return {};
    return {log::parse_plain_line(line)};
}

std::vector<log::LogLine> EventAssembler::take_event() {
    auto text = std::exchange(pending_, {});
    if (auto line = log::parse_log4j_events(text)) return {std::move(*line)};
    pending_ = std::move(text);
    return finish();
}

std::vector<log::LogLine> EventAssembler::finish() {
    const auto text = std::exchange(pending_, {});
    std::vector<log::LogLine> lines;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        auto line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!zr_mc::text::is_blank(line)) lines.push_back(log::parse_plain_line(line));
    }
    return lines;
}

boost::asio::awaitable<void> pump_game_output(zr_rt::PipeReader stream,
                                              std::shared_ptr<std::atomic<std::uint64_t>> bytes_read,
                                              std::shared_ptr<GameOutput> output) {
    std::vector<char> buffer(8192);
    std::string line;
    line.reserve(1024);
    bool overlong = false;  // the line passed the limit: drop bytes up to its line feed
    EventAssembler assembler;
    auto hand_over = [&] {
        auto text = zr_mc::text::replace_invalid_utf8(line);
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
        for (auto& parsed : assembler.feed(text)) output->push_line(std::move(parsed));
        line.clear();
        overlong = false;
    };
    for (;;) {
        auto read = co_await stream.read_some(buffer);
        if (!read) {
            ZR_DEBUG(TARGET, "game output stream closed", {"error", read.error().message()});
            line.clear();
            break;
        }
        bytes_read->fetch_add(*read, std::memory_order_relaxed);
        if (*read == 0) {
            if (!line.empty() || overlong) hand_over();
            break;
        }
        std::string_view chunk(buffer.data(), *read);
        while (!chunk.empty()) {
            const auto end = chunk.find('\n');
            const auto piece = chunk.substr(0, end);
            if (!overlong) {
                const auto room = LINE_LIMIT_BYTES - line.size();
                line.append(piece.substr(0, room));
                overlong = piece.size() > room;
            }
            if (end == std::string_view::npos) break;
            hand_over();
            chunk.remove_prefix(end + 1);
        }
    }
    if (assembler.inside()) {
        assembler.leave();
        for (auto& parsed : assembler.finish()) output->push_line(std::move(parsed));
    }
}

}  // namespace zr_mc::launch::process

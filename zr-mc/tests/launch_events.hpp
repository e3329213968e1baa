// What a game's event sink saw, in order, as short texts: "started", "line:<message>",
// "window", "exited:<code or none>", "crashed".
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_mc/launch/capture.hpp"

namespace zr_mc_test {

class EventRecorder {
public:
    zr_mc::launch::process::EventSink sink() {
        using namespace zr_mc::launch::process;
        return [this](const GameProcessEvent& event) {
            std::lock_guard lock(mutex_);
            if (std::holds_alternative<Started>(event)) events_.push_back("started");
            if (const auto* line = std::get_if<Line>(&event)) events_.push_back("line:" + line->line.message);
            if (std::holds_alternative<WindowShown>(event)) events_.push_back("window");
            if (const auto* exited = std::get_if<Exited>(&event))
                events_.push_back("exited:" + (exited->code ? std::to_string(*exited->code) : std::string("none")));
            if (std::holds_alternative<Crashed>(event)) events_.push_back("crashed");
        };
    }
    std::vector<std::string> seen() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // The rest of the first line that begins with `prefix`.
    std::optional<std::string> line_after(std::string_view prefix) {
        std::lock_guard lock(mutex_);
        for (const auto& event : events_)
            if (event.starts_with("line:" + std::string(prefix))) return event.substr(5 + prefix.size());
        return std::nullopt;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> events_;
};

}  // namespace zr_mc_test

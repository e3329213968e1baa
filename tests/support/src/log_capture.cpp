#include "zr_testkit/log_capture.hpp"

namespace zr_testkit {

std::shared_ptr<LogCapture> LogCapture::install(std::string_view filter) {
    auto capture = std::make_shared<LogCapture>();
    zr_log::set_filter(zr_log::Filter::parse(filter));
    zr_log::set_sink(capture);
    return capture;
}

void LogCapture::write(const zr_log::Record& record) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::string(zr_log::to_string(record.level)) + " " + zr_log::format_line(record));
}

std::vector<std::string> LogCapture::lines() {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::contains(std::string_view text) {
    for (const auto& line : lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace zr_testkit

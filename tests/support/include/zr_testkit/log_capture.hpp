// Records log lines ("LEVEL target: message fields") while installed.
//
//   auto capture = zr_testkit::LogCapture::install();        // filter "trace" by default
//   ...
//   EXPECT_TRUE(capture->contains("zr_data.reset"));
//
// install() replaces the process-wide sink and filter; the capture stays the sink until
// another one is installed.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "zr_log/log.hpp"

namespace zr_testkit {

class LogCapture : public zr_log::Sink {
public:
    static std::shared_ptr<LogCapture> install(std::string_view filter = "trace");

    void write(const zr_log::Record& record) override;

    std::vector<std::string> lines();
    bool contains(std::string_view text);
    void clear();

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace zr_testkit

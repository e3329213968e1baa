#include "commands/launch/step.hpp"

#include <cstdint>

#include "zr_log/log.hpp"

namespace zorvanta_launcher_lib::commands::launch::step_detail {

void log_cancelled_step(bool stopped, Clock::time_point noticed) {
    const auto since = Clock::now() - noticed;
    const auto after_ms = since.count() < 0
                              ? std::uint64_t{0}
                              : static_cast<std::uint64_t>(
                                    std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    ZR_INFO("zorvanta_launcher_lib::commands::launch", "cancelled preparation step ended", {"stopped", stopped},
            {"after_ms", after_ms});
}

}  // namespace zorvanta_launcher_lib::commands::launch::step_detail

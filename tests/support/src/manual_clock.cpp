#include "zr_testkit/manual_clock.hpp"

#include <stdexcept>

namespace zr_testkit {

// Steady time starts a day past its epoch, so that code subtracting an interval from it stays
// on the positive side, as on a machine that has been up for a while.
ManualClock::ManualClock(std::chrono::system_clock::time_point start)
    : now_(start), steady_now_(std::chrono::steady_clock::time_point{} + std::chrono::hours(24)) {}

std::chrono::system_clock::time_point ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

std::chrono::steady_clock::time_point ManualClock::steady_now() const {
    std::lock_guard lock(mutex_);
    return steady_now_;
}

void ManualClock::advance(std::chrono::nanoseconds step) {
    if (step < std::chrono::nanoseconds::zero())
        throw std::invalid_argument("a manual clock only moves forward");
    std::lock_guard lock(mutex_);
    now_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(step);
    steady_now_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(step);
}

void ManualClock::set_now(std::chrono::system_clock::time_point time) {
    std::lock_guard lock(mutex_);
    now_ = time;
}

}  // namespace zr_testkit

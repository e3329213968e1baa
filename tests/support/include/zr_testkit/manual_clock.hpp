// A clock that moves only when the test moves it.
//
//   zr_testkit::ManualClock clock;                 // 2025-01-01T00:00:00Z, steady time at a fixed point
//   SkinCache cache(clock, folder);                // code under test takes a `const zr_rt::Clock&`
//   clock.advance(std::chrono::hours(25));         // wall and steady time move together
//   clock.set_now(some_time_point);                // the wall clock jumps (either way); steady time stays
//
// Thread-safe: the code under test may read it from any thread while the test moves it.
#pragma once

#include <chrono>
#include <mutex>

#include "zr_rt/clock.hpp"

namespace zr_testkit {

class ManualClock final : public zr_rt::Clock {
public:
    static constexpr std::chrono::system_clock::time_point default_start =
        std::chrono::sys_days{std::chrono::year{2025} / 1 / 1};

    explicit ManualClock(std::chrono::system_clock::time_point start = default_start);

    std::chrono::system_clock::time_point now() const override;
    std::chrono::steady_clock::time_point steady_now() const override;

    // Moves both clocks forward; a negative step throws std::invalid_argument, since steady
    // time never goes back.
    void advance(std::chrono::nanoseconds step);
    void set_now(std::chrono::system_clock::time_point time);

private:
    mutable std::mutex mutex_;
    std::chrono::system_clock::time_point now_;
    std::chrono::steady_clock::time_point steady_now_;
};

}  // namespace zr_testkit

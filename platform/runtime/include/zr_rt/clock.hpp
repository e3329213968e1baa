// An injectable clock: code that reads the time takes a `const Clock&`, so tests can move time
// by hand.
#pragma once

#include <chrono>

namespace zr_rt {

class Clock {
public:
    virtual ~Clock();
    virtual std::chrono::system_clock::time_point now() const = 0;
    virtual std::chrono::steady_clock::time_point steady_now() const = 0;
};

// The real clocks of the machine.
const Clock& system_clock();

}  // namespace zr_rt

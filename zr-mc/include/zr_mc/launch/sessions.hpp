// Play time that never counts the same minutes twice: per instance, the spans of the runs
// recorded during the last day, and for each new run the part of it no kept span covers. Kept
// in memory for the life of the launcher.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zr_mc::launch::sessions {

using Time = std::chrono::system_clock::time_point;
using Span = std::pair<Time, Time>;  // start, end

// The length of (start, end) less its part covered by the union of `spans`.
std::chrono::nanoseconds new_time(Time start, Time end, const std::vector<Span>& spans);

// Not thread-safe: the caller holds its own lock around each call.
class Sessions {
public:
    // Records (start, end) for the instance and gives its new part; nothing recorded and zero
    // when the end is not after the start. Spans that ended more than a day before `start` go.
    std::chrono::nanoseconds record_session(const std::string& instance_id, Time start, Time end);

private:
    std::map<std::string, std::vector<Span>> spans_;
};

}  // namespace zr_mc::launch::sessions

#include "zr_mc/launch/sessions.hpp"

#include <algorithm>

namespace zr_mc::launch::sessions {

std::chrono::nanoseconds new_time(Time start, Time end, const std::vector<Span>& spans) {
    using std::chrono::nanoseconds;
    const auto length = end > start ? std::chrono::duration_cast<nanoseconds>(end - start) : nanoseconds::zero();
    std::vector<Span> overlaps;
    for (const auto& [from, to] : spans) {
        const auto overlap = Span{std::max(from, start), std::min(to, end)};
        if (overlap.first < overlap.second) overlaps.push_back(overlap);
    }
    std::sort(overlaps.begin(), overlaps.end());
    auto cursor = start;
    nanoseconds covered{};
    for (const auto& [from, to] : overlaps) {
        const auto begin = std::max(from, cursor);
        if (begin < to) {
            covered += std::chrono::duration_cast<nanoseconds>(to - begin);
            cursor = to;
        }
    }
    return covered < length ? length - covered : nanoseconds::zero();
}

std::chrono::nanoseconds Sessions::record_session(const std::string& instance_id, Time start, Time end) {
    if (!(start < end)) return std::chrono::nanoseconds::zero();
    auto& spans = spans_[instance_id];
    std::erase_if(spans, [&](const Span& span) { return span.second + std::chrono::hours(24) < start; });
    const auto fresh = new_time(start, end, spans);
    spans.emplace_back(start, end);
    return fresh;
}

}  // namespace zr_mc::launch::sessions

#include "zr_net/background.hpp"

#include <algorithm>
#include <limits>

namespace zr_net::background {

namespace {

constexpr std::chrono::seconds busy_base{60};
constexpr std::chrono::seconds busy_cap{900};
constexpr std::chrono::seconds failure_base{300};
constexpr std::uint32_t most_tries = 3;

}  // namespace

std::string_view hold_name(Hold hold) {
    switch (hold) {
        case Hold::Off: return "Off";
        case Hold::Game: return "Game";
        case Hold::Busy: return "Busy";
        case Hold::FullScreen: return "FullScreen";
        case Hold::PowerSaver: return "PowerSaver";
        case Hold::Offline: return "Offline";
        case Hold::Metered: return "Metered";
        case Hold::Disk: return "Disk";
    }
    return "Off";
}

std::string_view outcome_name(const Outcome& outcome) {
    switch (outcome.kind) {
        case Outcome::Kind::Ready: return "Ready";
        case Outcome::Kind::Held: return "Held";
        case Outcome::Kind::Stopped: return "Stopped";
        case Outcome::Kind::Failed: return "Failed";
    }
    return "Ready";
}

std::chrono::seconds nudge_delay(Nudge reason) {
    switch (reason) {
        case Nudge::Startup: return std::chrono::seconds{45};
        case Nudge::Choice: return std::chrono::seconds{3};
        case Nudge::Content: return std::chrono::seconds{5};
        case Nudge::Launch: return std::chrono::seconds{30};
        case Nudge::GameEnded: return std::chrono::seconds{60};
    }
    return std::chrono::seconds{45};
}

bool nudge_resets_tries(Nudge reason) {
    return reason == Nudge::Startup || reason == Nudge::Choice || reason == Nudge::Content;
}

void Pacing::schedule(Clock::time_point at) { next_run = next_run ? std::min(*next_run, at) : at; }

void Pacing::nudge(Nudge reason, Clock::time_point now) {
    if (nudge_resets_tries(reason)) tries = 0;
    schedule(now + nudge_delay(reason));
}

void Pacing::record(const Outcome& outcome, Clock::time_point now) {
    switch (outcome.kind) {
        case Outcome::Kind::Held:
            if (outcome.hold == Hold::Busy || outcome.hold == Hold::FullScreen) {
                auto before = streak;
                if (streak < std::numeric_limits<std::uint32_t>::max()) ++streak;
                auto wait = busy_base * (std::int64_t{1} << std::min<std::uint32_t>(before, 16));
                schedule(now + std::min<std::chrono::seconds>(wait, busy_cap));
            } else {
                streak = 0;
            }
            break;
        case Outcome::Kind::Ready:
            streak = 0;
            tries = 0;
            break;
        case Outcome::Kind::Stopped:
            streak = 0;
            break;
        case Outcome::Kind::Failed:
            streak = 0;
            if (tries < most_tries) {
                auto before = tries++;
                schedule(now + failure_base * (std::int64_t{1} << before));
            }
            break;
    }
}

}  // namespace zr_net::background

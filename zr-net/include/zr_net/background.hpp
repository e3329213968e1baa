// When the background preparation runs its next pass: a due time that nudges bring forward,
// and the rule that sets it from the outcome of the last pass.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zr_net::background {

// Why a pass held back without downloading.
enum class Hold : std::uint8_t { Off, Game, Busy, FullScreen, PowerSaver, Offline, Metered, Disk };

struct Outcome {
    enum class Kind : std::uint8_t { Ready, Held, Stopped, Failed };
    Kind kind = Kind::Ready;
    Hold hold = Hold::Off;  // for Held

    static Outcome ready() { return {Kind::Ready, Hold::Off}; }
    static Outcome held(Hold why) { return {Kind::Held, why}; }
    static Outcome stopped() { return {Kind::Stopped, Hold::Off}; }
    static Outcome failed() { return {Kind::Failed, Hold::Off}; }
};

// Why something asks for a pass soon.
enum class Nudge : std::uint8_t { Startup, Choice, Content, Launch, GameEnded };

std::string_view hold_name(Hold hold);
std::string_view outcome_name(const Outcome& outcome);
// How far ahead a nudge makes the pass due, and whether it resets the retry count.
std::chrono::seconds nudge_delay(Nudge reason);
bool nudge_resets_tries(Nudge reason);

struct Pacing {
    using Clock = std::chrono::steady_clock;

    std::optional<Clock::time_point> next_run;  // none: nothing due until a nudge
    std::uint32_t streak = 0;                   // passes in a row held by Busy or FullScreen
    std::uint32_t tries = 0;                    // automatic retries after Failed since the last reset

    // Brings the due time forward to now + the reason's delay; never puts it later.
    void nudge(Nudge reason, Clock::time_point now);
    // Sets up the next pass after one ended.
    void record(const Outcome& outcome, Clock::time_point now);

private:
    void schedule(Clock::time_point at);
};

}  // namespace zr_net::background

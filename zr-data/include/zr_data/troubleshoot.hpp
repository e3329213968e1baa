// The troubleshooter's judge: each check's raw outcome becomes a row (`Finding`) with fixed
// thresholds; rows that depend on the internet verdict are judged again whenever it changes,
// and every step hands back only the rows that are new or changed. The row types themselves
// (Check, Level, Code, Fix, Facts, Finding) come from the API schema.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zr_api/types/zr_data.troubleshoot.hpp"
#include "zr_api/types/zr_mc.launch.crash.hpp"
#include "zr_net/probe.hpp"

namespace zr_data::troubleshoot {

// A code's form for support: its words upper-cased and joined by "-" ("SERVER-UNREACHABLE").
std::string support_code(Code code);

// One probe's answer as the service checks report it.
struct ProbeAnswer {
    zr_net::probe::ProbeClass probe_class = zr_net::probe::ProbeClass::Other;
    std::uint16_t status = 0;
};
ProbeAnswer answer_of(const zr_net::probe::ProbeResult& result);

// The system's own view of the network, when the platform gives one.
enum class NetworkState : std::uint8_t { Offline, LocalOnly, SignInPage };

namespace outcome {
struct Internet {
    std::vector<zr_net::probe::ProbeResult> https;
    std::vector<zr_net::probe::ProbeResult> plain;
    std::optional<NetworkState> network;
};
struct Server {
    bool answered = false;
    std::uint32_t latency_ms = 0;         // answered
    std::optional<std::uint32_t> players;  // answered, when the server told
    std::uint8_t failure = 0;              // failed: 0-1 no name, 2 refused, 3-5 anything else
};
struct Content {
    std::vector<ProbeAnswer> answers;
    bool saved = false;
};
struct Friends {
    std::vector<ProbeAnswer> answers;
};
struct Microsoft {
    std::vector<ProbeAnswer> answers;
};
struct Discord {
    std::vector<ProbeAnswer> answers;
};
struct Disk {
    std::optional<std::uint64_t> free_bytes;
};
enum class JavaKind : std::uint8_t { Managed, Missing, Broken, Custom, TooOld, TooNew, Unknown };
struct Java {
    JavaKind kind = JavaKind::Unknown;
    std::uint32_t major = 0;
    std::uint32_t need = 0;
    bool installed = false;
    bool x86 = false;
    bool fitting_runtime = false;
};
struct MemoryItem {
    std::uint32_t kind = 0;
    std::uint64_t value = 0;
};
struct Memory {
    std::vector<MemoryItem> problems;
    std::vector<MemoryItem> warnings;
    bool hidden = false;
};
struct Mods {
    bool could_not_run = false;
    std::uint32_t blocking = 0;
    std::uint32_t warnings = 0;
    std::uint32_t mods = 0;
    bool repair = false;
};
struct LastCrash {
    std::optional<std::string> name;
    std::chrono::system_clock::time_point at;
    bool resolved = false;
    zr_mc::launch::crash::CrashKind kind = zr_mc::launch::crash::CrashKind::Unknown;
    std::chrono::system_clock::time_point now;
};
struct Crash {
    std::optional<LastCrash> last;  // none: no crash
};
struct Failed {
    Check check = Check::Internet;
};
}  // namespace outcome

using CheckOutcome = std::variant<outcome::Internet, outcome::Server, outcome::Content, outcome::Friends,
                                  outcome::Microsoft, outcome::Discord, outcome::Disk, outcome::Java,
                                  outcome::Memory, outcome::Mods, outcome::Crash, outcome::Failed>;

// The clock row from the offsets (seconds, positive: this computer is ahead) of the answers
// that carried a server time; none when the median is within five minutes.
std::optional<Finding> clock_row(std::vector<std::int64_t> offsets);

// The only road of an outside text into `Facts`: trimmed, without control characters, and
// none for anything that looks like a path, an address or a drive; at most 48 characters.
std::optional<std::string> safe_name(std::string_view text);

class Judge {
public:
    explicit Judge(std::vector<Check> plan);

    // Records one outcome and answers the rows that are new or changed.
    std::vector<Finding> apply(CheckOutcome outcome);
    // The run is over: every planned check without a row is settled as not checked.
    std::vector<Finding> finish();
    std::vector<Finding> publish();
    // Every published row, in check order (the run's report).
    std::vector<Finding> findings() const;

private:
    enum class Verdict : std::uint8_t { None, Reachable, Unreachable, Failed };

    std::vector<Check> plan_;
    std::map<Check, Finding> rows_;
    std::map<Check, Finding> published_;
    std::optional<outcome::Server> server_;
    std::optional<outcome::Content> content_;
    std::optional<std::vector<ProbeAnswer>> friends_;
    std::optional<std::vector<ProbeAnswer>> microsoft_;
    std::optional<std::vector<ProbeAnswer>> discord_;
    std::optional<Finding> clock_;
    Verdict verdict_ = Verdict::None;
    bool finished_ = false;

    void record_internet(const outcome::Internet& internet);
};

}  // namespace zr_data::troubleshoot
